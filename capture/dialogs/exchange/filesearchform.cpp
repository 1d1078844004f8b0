#include "capture/dialogs/exchange/filesearchform.h"
#include "capture/dialogs/exchange/exchangehost.h"
#include "capture/tools/filefind.h"
#include "capture/tools/filepattern.h"
#include "documents/handling/doccreation.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/warten.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace {

constexpr int helpContextFileSearch = 2100;
constexpr int helpContextPatternError = 2140;

void reportPatternError(const QString &patternName)
{
    MessageDlg(QStringLiteral("Fehler in Variable ") + patternName + u'\r' + AdminCfg.ErrorMessage, mtError,
               TMsgDlgButtons{mbOK, mbHelp}, helpContextPatternError);
}

// "Feldwerte...": the window's record editor for the values.
void editFieldValues()
{
    if (TExchangeHost *host = TExchangeHostScope::Current())
        host->EditTakeOverValues();
}

} // namespace

TDateiSuchenForm::TDateiSuchenForm(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("DateiSuchenForm"));
    setWindowTitle(QStringLiteral("Dokumentdateien übernehmen"));
    auto *layout = new QGridLayout(this);
    auto *folderLabel = new QLabel(QStringLiteral("Start&verzeichnis"), this);
    PfadEdit = new QLineEdit(this);
    PfadEdit->setObjectName(QStringLiteral("PfadEdit"));
    PfadEdit->setToolTip(QStringLiteral("Verzeichnis in dem die Suche beginnt"));
    PfadEdit->setMinimumWidth(340);
    folderLabel->setBuddy(PfadEdit);
    BtnBrowse = new QToolButton(this);
    BtnBrowse->setText(QStringLiteral("..."));
    UnterverzCB = new QCheckBox(QStringLiteral("&Unterverzeichnisse einbeziehen"), this);
    UnterverzCB->setObjectName(QStringLiteral("UnterverzCB"));
    UnterverzCB->setChecked(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setToolTip(QStringLiteral("Status der Bearbeitung"));
    ProgressBar->setValue(0);
    layout->addWidget(folderLabel, 0, 0, 1, 2);
    layout->addWidget(PfadEdit, 1, 0);
    layout->addWidget(BtnBrowse, 1, 1);
    layout->addWidget(UnterverzCB, 2, 0, 1, 2);
    layout->addWidget(ProgressBar, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    FeldwerteBtn = new QPushButton(QStringLiteral("&Feldwerte"), this);
    SucheStartenBtn = new QPushButton(QStringLiteral("S&tarten"), this);
    SucheStartenBtn->setObjectName(QStringLiteral("SucheStartenBtn"));
    SucheStartenBtn->setDefault(true);
    HilfeBtn = new QPushButton(QStringLiteral("Ü&berblick"), this);
    CloseBtn = new QPushButton(QStringLiteral("&Schließen"), this);
    for (QPushButton *b : {FeldwerteBtn, SucheStartenBtn, HilfeBtn, CloseBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons, 4, 0, 1, 2);

    connect(PfadEdit, &QLineEdit::textChanged, this, [this] { updateStartButton(); });
    connect(BtnBrowse, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Startverzeichnis wählen"), PfadEdit->text(),
                                                                 QFileDialog::DontUseNativeDialog);
        if (!folder.isEmpty())
            PfadEdit->setText(folder);
    });
    connect(FeldwerteBtn, &QPushButton::clicked, this, [] { editFieldValues(); });
    connect(SucheStartenBtn, &QPushButton::clicked, this, [this] { SucheStartenBtnClick(); });
    connect(HilfeBtn, &QPushButton::clicked, this, [] { ShowHelpContext(helpContextFileSearch); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    updateStartButton();
}

void TDateiSuchenForm::updateStartButton()
{
    SucheStartenBtn->setEnabled(!PfadEdit->text().trimmed().isEmpty() && QDir(PfadEdit->text().trimmed()).exists());
}

void TDateiSuchenForm::SucheStartenBtnClick()
{
    const TMemIniFile values(SearchHdFilePath());
    const QString applName = values.ReadString(QStringLiteral("Default"), QStringLiteral("ApplName"), QString()).trimmed();
    if (applName.isEmpty()) {
        MessageDlg(QStringLiteral("Wählen Sie bitte einen Dokumenttyp aus."), mtInformation, TMsgDlgButtons{mbOK}, 0);
        editFieldValues();
        return;
    }
    TTable &types = m_dm.ApplTable;
    if (!types.Active() || !types.Locate(QStringLiteral("APPLNAME"), Variant(applName), loCaseInsensitive))
        return;
    if (types.FieldByName(QStringLiteral("DOCTYPE"))->AsString().trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) != 0) {
        MessageDlg(QStringLiteral("Der gewählte Dokumenttyp verwaltet keine externen Dokumentdateien."), mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
        editFieldValues();
        return;
    }
    if (MessageDlg(QStringLiteral("Dateisuche starten und Dokumenteinträge importieren?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;
    const QString extension = types.FieldByName(QStringLiteral("FILEEXT"))->AsString().trimmed();
    TFileFind finder;
    finder.Recursive = UnterverzCB->isChecked();
    finder.SetStartDir(PfadEdit->text().trimmed());
    finder.SetFilePattern(QStringLiteral("*.") + extension);
    QStringList files;
    {
        HinweisForm->ShowFileListNotice(PfadEdit->text().trimmed());
        const auto closeNotice = qScopeGuard([] { HinweisForm->hide(); });
        const QMetaObject::Connection cancel =
            connect(HinweisForm->BtnCancel, &QPushButton::clicked, this, [&finder] { finder.CancelFileFind = true; });
        const auto disconnectCancel = qScopeGuard([cancel] { QObject::disconnect(cancel); });
        try {
            finder.Execute();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
            return;
        }
        if (finder.CancelFileFind)
            return;   // a cancelled search takes nothing over
        for (int i = 0; i < finder.Files.Count(); ++i)
            files << finder.Files[i];
    }
    const bool showEditor = AdminCfg.ShowPropDlg && m_dm.Host().HasRecordEditor();
    const int taken = TakeOverFiles(files, applName, showEditor);
    MessageDlg(QString::number(taken) + QStringLiteral(" Dokumente von ") + QString::number(files.size())
                   + QStringLiteral(" gefundenen übernommen"),
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    ProgressBar->setValue(0);
}

int TDateiSuchenForm::TakeOverFiles(const QStringList &files, const QString &applName, bool showEditor)
{
    const TMemIniFile ini(SearchHdFilePath());
    const QStringList lines = ini.ReadSectionValues(QStringLiteral("Default"));
    ProgressBar->setRange(0, int(files.size()));
    ProgressBar->setValue(0);
    bool all = !showEditor;
    int taken = 0;
    // The editor offers OK, Verwerfen, Alle übernehmen and Abbrechen.
    const QScopedValueRollback takeOverButtons(m_dm.RecordEditorTakeOverButtons, true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        ProgressBar->setValue(ProgressBar->maximum());
    });
    try {
        for (const QString &file : files) {
            TStringList values;
            for (const QString &line : lines) {
                const qsizetype eq = line.indexOf(u'=');
                if (eq <= 0)
                    continue;
                const QString name = line.left(eq).trimmed();
                if (name.compare(QLatin1String("ApplName"), Qt::CaseInsensitive) == 0)
                    continue;
                QString value = line.mid(eq + 1);
                if (value.contains(u'{'))
                    value = EvalFileNamePattern(value, file, reportPatternError);
                values.Add(name + u'=' + value);
            }
            values.Add(QStringLiteral("FileName=") + file);
            values.Add(QStringLiteral("APPLNAME=") + applName);
            ProgressBar->setValue(ProgressBar->value() + 1);
            // The line joins the new row's transaction: one commit a document.
            const bool stored = TakeOverDocument(m_dm, values, !all, dmNew,
                                                 QStringLiteral("Dokument durch automatische Indizierung eingetragen"));
            const int answer = all ? mrOk : m_dm.LastRecordEditorResult;
            if (stored)
                ++taken;
            if (answer == mrAll)
                all = true;
            else if (answer == mrCancel)
                break;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
    return taken;
}
