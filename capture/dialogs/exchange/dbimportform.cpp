#include "capture/dialogs/exchange/dbimportform.h"
#include "capture/dialogs/exchange/recordimport.h"
#include "capture/tools/fieldmappings.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/warten.h"
#include "platform/db/fieldtypes.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "treelist/tree/tlcolumnkindstext.h"
#include "treelist/tree/tltreelist.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

namespace {

constexpr int helpContextDbImport = 5001;
constexpr int helpContextMappings = 5003;
const QString mapFilter = QStringLiteral("Feldzuordnungen (*.map)");

// The file an open dialog gives, empty when it was cancelled.
QString chosenFile(QFileDialog &dialog)
{
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

TFormDBImport::TFormDBImport(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormDBImport"));
    setWindowTitle(QStringLiteral("Datenbank-Import"));
    StepPause = [](int milliseconds) {
        QApplication::processEvents();
        QThread::msleep(milliseconds);
    };
    auto *layout = new QGridLayout(this);
    auto *fileLabel = new QLabel(QStringLiteral("Importdatei"), this);
    EditFile = new QLineEdit(this);
    EditFile->setObjectName(QStringLiteral("EditFile"));
    EditFile->setMinimumWidth(360);
    fileLabel->setBuddy(EditFile);
    BtnFile = new QToolButton(this);
    BtnFile->setObjectName(QStringLiteral("BtnFile"));
    BtnFile->setText(QStringLiteral("..."));
    MappingsGrid = new TuxTreeList(this);
    MappingsGrid->setObjectName(QStringLiteral("MappingsGrid"));
    MappingsGrid->setWhatsThis(QString::number(helpContextMappings));
    GridDestCol = MappingsGrid->CreateColumn();
    GridDestCol->SetReadOnly(true);
    GridDestCol->SetWidth(180);
    GridSourceCol = MappingsGrid->CreateColumnOf<TuxTreeListPickColumn>();
    GridSourceCol->SetWidth(200);
    GridSourceCol->DropDownRows = AdminCfg.DropDownCount > 0 ? AdminCfg.DropDownCount : 8;
    MappingsGrid->SetOptions(
        TuxTreeListOptions{aoColumnSizing, aoEditing, aoTabThrough, aoImmediateEditor, aoAutoWidth});
    MappingsGrid->setMinimumHeight(260);
    layout->addWidget(fileLabel, 0, 0, 1, 2);
    layout->addWidget(EditFile, 1, 0);
    layout->addWidget(BtnFile, 1, 1);
    layout->addWidget(MappingsGrid, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    BtnImportExecute = new QPushButton(QStringLiteral("&Importieren"), this);
    BtnImportExecute->setObjectName(QStringLiteral("BtnImportExecute"));
    BtnMapLoad = new QPushButton(QStringLiteral("Map &laden"), this);
    BtnMapLoad->setObjectName(QStringLiteral("BtnMapLoad"));
    BtnMapSave = new QPushButton(QStringLiteral("&Speichern"), this);
    BtnMapSave->setObjectName(QStringLiteral("BtnMapSave"));
    HilfeBtn = new QPushButton(QStringLiteral("&Überblick"), this);
    BtnClose = new QPushButton(QStringLiteral("&Schließen"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    for (QPushButton *b : {BtnImportExecute, BtnMapLoad, BtnMapSave, HilfeBtn, BtnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setRowStretch(2, 1);
    resize(600, 440);

    connect(EditFile, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(BtnFile, &QToolButton::clicked, this, [this] { BtnFileClick(); });
    connect(BtnImportExecute, &QPushButton::clicked, this, [this] { BtnImportExecuteClick(); });
    connect(BtnMapLoad, &QPushButton::clicked, this, [this] { BtnMapLoadClick(); });
    connect(BtnMapSave, &QPushButton::clicked, this, [this] { BtnMapSaveClick(); });
    connect(HilfeBtn, &QPushButton::clicked, this, [] { ShowHelpContext(helpContextDbImport); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    m_dm.DokSQL.Close();
    FillDestinationFields();
    UpdateButtons();
}

TFormDBImport::~TFormDBImport()
{
    if (!m_closed)
        done(QDialog::Rejected);
}

void TFormDBImport::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        try {
            if (!m_dm.DokSQL.Active())
                m_dm.DokSQL.Open();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
        }
    }
    QDialog::done(result);
}

QString TFormDBImport::mappingsFolder() const
{
    return CommonFilesPath() + QStringLiteral("Mappings");
}

void TFormDBImport::FillDestinationFields()
{
    GridDestCol->SetCaption(QStringLiteral("Ziel: DOCUMENT"));
    GridSourceCol->SetCaption(QStringLiteral("Quelle: ") + EditFile->text());
    MappingsGrid->ClearNodes();
    if (!m_dm.DatabaseDoc.Connected())
        return;
    for (const TFieldDef &d : m_dm.DatabaseDoc.fieldDefsOf(QStringLiteral("DOCUMENT"))) {
        if (d.Name.compare(QLatin1String("DOCID"), Qt::CaseInsensitive) != 0)
            MappingsGrid->Add()->SetString(0, d.Name.toUpper());
    }
}

void TFormDBImport::LoadSourceFields()
{
    GridSourceCol->SetCaption(QStringLiteral("Quelle: ") + EditFile->text());
    TImportSource source(m_dm.Session(), EditFile->text());
    m_sourceFields = source.FieldNames();
    GridSourceCol->SetItems(QStringList{QString()} + m_sourceFields);
}

void TFormDBImport::AutoMap()
{
    MappingsGrid->BeginUpdate();
    const auto repaint = onScopeExit([this] { MappingsGrid->EndUpdate(); });
    for (TuxTreeListNode *node : MappingsGrid->RootNodes()) {
        const QString destination = node->GetString(0);
        QString source;
        if (destination.compare(QLatin1String("FTIUPDATE"), Qt::CaseInsensitive) != 0) {
            for (const QString &field : m_sourceFields)
                if (field.compare(destination, Qt::CaseInsensitive) == 0)
                    source = field;
        }
        node->SetString(1, source);
    }
}

void TFormDBImport::UpdateButtons()
{
    const QString file = EditFile->text().trimmed();
    const bool exists = !file.isEmpty() && QFileInfo(file).isFile();
    for (QPushButton *b : {BtnImportExecute, BtnMapLoad, BtnMapSave})
        b->setEnabled(exists);
}

QStringList TFormDBImport::MappingsToBatchMove() const
{
    QStringList lines;
    for (const TuxTreeListNode *node : MappingsGrid->RootNodes()) {
        const QString source = node->GetString(1).trimmed();
        if (!source.isEmpty())
            lines << node->GetString(0) + u'=' + source;
    }
    return lines;
}

void TFormDBImport::BatchMoveToMappings(const QStringList &mappings)
{
    MappingsGrid->BeginUpdate();
    const auto repaint = onScopeExit([this] { MappingsGrid->EndUpdate(); });
    for (TuxTreeListNode *node : MappingsGrid->RootNodes())
        node->SetString(1, MappedSource(mappings, node->GetString(0)));
}

void TFormDBImport::BtnFileClick()
{
    QFileDialog dialog(this, QStringLiteral("Import-Datenbank wählen"), DocumentsFolder());
    dialog.setObjectName(QStringLiteral("OpenDialogSrcDB"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Dokumentdatenbank (document.db)"), QStringLiteral("Paradox (*.db)"),
                           QStringLiteral("DBase (*.dbf)"), QStringLiteral("Alle Dateien (*)")});
    const QString file = chosenFile(dialog);
    if (!file.isEmpty())
        ChooseSourceFile(file);
}

void TFormDBImport::ChooseSourceFile(const QString &fileName)
{
    if (IsOpenDocumentTable(m_dm, fileName)) {
        MessageDlg(QStringLiteral("Die Datenbank ") + fileName + QStringLiteral(" kann nicht in sich selbst importiert werden!"),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    QString file = fileName;
    if (QFileInfo(fileName).suffix().compare(QLatin1String("tks"), Qt::CaseInsensitive) == 0)
        file = ReadDrawingList(fileName);
    EditFile->setText(file);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    try {
        LoadSourceFields();
    } catch (const Exception &e) {
        m_sourceFields.clear();
        GridSourceCol->SetItems(QStringList{QString()});
        ShowErrorMessage(e.message());
    }
    AutoMap();
    UpdateButtons();
}

void TFormDBImport::BtnMapLoadClick()
{
    QFileDialog dialog(this, QStringLiteral("Map-Datei laden"), mappingsFolder());
    dialog.setObjectName(QStringLiteral("OpenDialogMap"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(mapFilter);
    const QString file = chosenFile(dialog);
    if (!file.isEmpty())
        LoadMapFile(file);
}

void TFormDBImport::LoadMapFile(const QString &fileName)
{
    try {
        BatchMoveToMappings(ReadFieldMappings(ReadBinaryFile(fileName)));
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}

void TFormDBImport::BtnMapSaveClick()
{
    ForceDirectories(mappingsFolder());
    QFileDialog dialog(this, QStringLiteral("Map-Datei speichern"), mappingsFolder());
    dialog.setObjectName(QStringLiteral("SaveDialogMap"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(mapFilter);
    dialog.setDefaultSuffix(QStringLiteral("map"));
    const QString file = chosenFile(dialog);
    if (!file.isEmpty())
        SaveMapFile(file);
}

bool TFormDBImport::SaveMapFile(const QString &fileName)
{
    try {
        WriteBinaryFile(fileName, WriteFieldMappings(MappingsToBatchMove()));
        return true;
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Map-Datei \"") + fileName + QStringLiteral("\" konnte nicht gespeichert werden:\n")
                         + e.message());
        return false;
    }
}

void TFormDBImport::showStep(const QString &text)
{
    if (HinweisForm) {
        HinweisForm->LabelPleaseWait->setText(text + QStringLiteral(" bitte warten..."));
        HinweisForm->LabelPleaseWait->repaint();
    }
    if (StepPause)
        StepPause(1000);
}

void TFormDBImport::BtnImportExecuteClick()
{
    const QString file = EditFile->text().trimmed();
    if (IsOpenDocumentTable(m_dm, file)) {
        MessageDlg(QStringLiteral("Die Datenbank ") + file + QStringLiteral(" kann nicht in sich selbst importiert werden!"),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    int records = 0;
    try {
        TImportSource source(m_dm.Session(), file);
        records = source.RecordCount();
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        return;
    }
    if (records == 0) {
        MessageDlg(QStringLiteral("Die Quelldatei beihaltet keine Daten."), mtInformation, TMsgDlgButtons{mbOK, mbHelp},
                   helpContextDbImport);
        return;
    }
    if (MessageDlg(QStringLiteral("Sollen jetzt die ") + QString::number(records) + QStringLiteral(" Datensätze importiert werden?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, helpContextDbImport)
        != mrYes)
        return;

    TRecordImport import(m_dm);
    import.SourceFile = file;
    import.Mappings = MappingsToBatchMove();
    import.OnStep = [this](const QString &text) { showStep(text); };
    bool done = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = onScopeExit([] {
            QApplication::restoreOverrideCursor();
            if (HinweisForm)
                HinweisForm->hide();
        });
        if (HinweisForm)
            HinweisForm->ShowCopyNotice();
        try {
            done = import.Execute();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
            return;
        }
    }
    if (!done)
        return;
    if (CurrCfg.FtiCreateMode != 0 && import.Stored > 0) {
        try {
            import.IndexImportedDocuments();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
        }
    }
    MessageDlg(QStringLiteral("Import abgeschlossen\r") + QString::number(import.Stored) + QStringLiteral(" von ")
                   + QString::number(import.Read) + QStringLiteral(" Datensätzen wurde importiert."),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
}
