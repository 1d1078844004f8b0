// The full-text page of the options dialog: the index mode with the column
// it needs, the word rules, the stop-word and file-type lists and the
// rebuild of the index.
#include "mainwindow/dialogs/options/optionsform.h"
#include "mainwindow/dialogs/options/optionspages.h"
#include "mainwindow/common/infoform.h"
#include "mainwindow/common/optionen.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/textcodec.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

using namespace options_detail;

namespace {

// Digits, Backspace, Delete, Enter and the moving keys pass; any other
// character is swallowed with a beep.
class TFtiNumberFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || (text.size() == 1 && (text.at(0).isDigit() || text.at(0) == u'\b'
                                                    || text.at(0) == u'\r' || text.at(0) == QChar(0x7F))))
            return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        Beep();
        return true;
    }
};

QString stopWordTextFileName()
{
    return ChangeFileExt(GetStopWordFileName(), QStringLiteral(".txt"));
}

// The list editor: a text window on the file, maximised and modal; true when
// its text was saved.
bool editListFile(QWidget *parent, const QString &caption, const QString &fileName, QStringList *lines = nullptr)
{
    TInfoForm form(parent);
    form.setWindowTitle(caption);
    form.FileName = fileName;
    form.InfoMemo->setReadOnly(false);
    if (FileExists(fileName)) {
        try {
            form.InfoMemo->setPlainText(ReadTextFile(fileName));
        } catch (const Exception &e) {
            MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        }
    }
    form.setWindowState(Qt::WindowMaximized);
    ShowModal(form);
    if (lines)
        *lines = form.InfoMemo->toPlainText().split(u'\n');
    return form.Saved();
}

} // namespace

int FtiNumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 ? n : fallback;
}

void RebuildStopWordList()
{
    const auto reload = onScopeExit([] { LoadStopWordList(); });
    const QStringList words = StopWordsFromText(ReadTextFile(stopWordTextFileName()), FtiCfg.IgnoreLength);
    WriteTextFile(GetStopWordFileName(), words.isEmpty() ? QString() : words.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool CheckPdfToText(const QStringList &fileTypes)
{
    const bool listed = std::any_of(fileTypes.begin(), fileTypes.end(), [](const QString &line) {
        return line.trimmed().compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0;
    });
    if (!listed || FileExists(ProgramPath + QStringLiteral("pdftotext"))
        || !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return true;
    MessageDlg(QStringLiteral("PDF-Dateien können nicht indexiert werden, weil das Hilfsprogramm \"pdftotext\" "
                              "(Paket poppler-utils) weder in \"%1\" noch im Suchpfad gefunden wurde.")
                   .arg(ProgramPath),
               mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
}

void TFormOptions::createFullTextPage()
{
    QWidget *page = newOptionsPage(this, "FullTextIndex");
    CoBoxFtiCreateMode = named(new QComboBox(page), "CoBoxFtiCreateMode");
    CoBoxFtiCreateMode->addItems({QStringLiteral("kein Index"), QStringLiteral("Index über alle Datenfelder"),
                                  QStringLiteral("Index über alle Datenfelder und Dokumente")});
    PanelFTI = named(new QWidget(page), "PanelFTI");
    CBFtiCorvane = newCheckBox(PanelFTI, "CBFtiCorvane", QStringLiteral("Corvane verwenden"));
    CBFtiIgnoreDigits = newCheckBox(PanelFTI, "CBFtiIgnoreDigits", QStringLiteral("Wörter mit Zahlen ignorieren"));
    EditIgnoreLength = newEdit(PanelFTI, "EditIgnoreLength");
    EditMaxFileSize = newEdit(PanelFTI, "EditMaxFileSize");
    auto *numberFilter = new TFtiNumberFilter(this);
    for (QLineEdit *edit : {EditIgnoreLength, EditMaxFileSize}) {
        edit->setMaxLength(2);
        edit->setFixedWidth(40);
        edit->installEventFilter(numberFilter);
    }
    LabelMaxFileSize1 = named(new QLabel(QStringLiteral("Nur die ersten "), PanelFTI), "LabelMaxFileSize1");
    LabelMaxFileSize2 = named(new QLabel(QStringLiteral("MB der Datei indexieren"), PanelFTI), "LabelMaxFileSize2");
    BtnStopWords = newButton(PanelFTI, "BtnStopWords", QStringLiteral("Öffnen"));
    BtnFileExt = newButton(PanelFTI, "BtnFileExt", QStringLiteral("Öffnen"));
    LabelFileExt = named(new QLabel(QStringLiteral("Liste der zu indexierenden Dateitypen"), PanelFTI), "LabelFileExt");
    BtnRewriteFullTextIndex = newButton(PanelFTI, "BtnRewriteFullTextIndex", QStringLiteral("Index neu erstellen"));
    BtnFTIHelp = newButton(page, "BtnFTIHelp", QStringLiteral("&Überblick"));
    {
        auto *grid = new QGridLayout(PanelFTI);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(CBFtiCorvane, 0, 0, 1, 3);
        grid->addWidget(CBFtiIgnoreDigits, 1, 0, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Mindestanzahl der Zeichen je Wort"), PanelFTI), 2, 0);
        grid->addWidget(EditIgnoreLength, 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("Liste der zu ignorierenden Wörter"), PanelFTI), 3, 0);
        grid->addWidget(BtnStopWords, 3, 1, 1, 2);
        grid->addWidget(LabelFileExt, 4, 0);
        grid->addWidget(BtnFileExt, 4, 1, 1, 2);
        auto *size = new QHBoxLayout;
        size->addWidget(LabelMaxFileSize1);
        size->addWidget(EditMaxFileSize);
        size->addWidget(LabelMaxFileSize2);
        size->addStretch();
        grid->addLayout(size, 5, 0, 1, 3);
        grid->addWidget(BtnRewriteFullTextIndex, 6, 0, Qt::AlignLeft);
        grid->setColumnStretch(0, 1);
        auto *layout = new QVBoxLayout(page);
        auto *mode = new QHBoxLayout;
        mode->addWidget(new QLabel(QStringLiteral("Volltextindex"), page));
        mode->addWidget(CoBoxFtiCreateMode, 1);
        layout->addLayout(mode);
        layout->addWidget(PanelFTI);
        layout->addStretch();
        layout->addWidget(BtnFTIHelp, 0, Qt::AlignRight);
    }
    connect(CoBoxFtiCreateMode, &QComboBox::activated, this, [this] { ftiCreateModeChanged(); });
    connect(CBFtiCorvane, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            return;
        const int answer = MessageDlg(QStringLiteral("Für diese Option muss der \"%1 Corvane\" auf einem Server im "
                                                     "Netzwerk installiert und aktiviert sein.\rIst das Zusatzprogramm "
                                                     "auf einem Server installiert ?")
                                          .arg(ProductName),
                                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 4502);
        if (answer == mrNo)
            CBFtiCorvane->setChecked(false);
    });
    connect(BtnStopWords, &QPushButton::clicked, this, [this] { EditStopWords(); });
    connect(BtnFileExt, &QPushButton::clicked, this, [this] { EditFileTypes(); });
    connect(BtnRewriteFullTextIndex, &QPushButton::clicked, this, [this] {
        if (AskRebuildIndex() != mrYes)
            return;
        StoreFullTextSettings(true);
        m_dm.RebuildFullTextIndex();
        FtiSettingsChanged = false;
    });
    connect(BtnFTIHelp, &QPushButton::clicked, this, [] { ShowHelpContext(4505); });
}

void TFormOptions::loadFullTextPage()
{
    CoBoxFtiCreateMode->setCurrentIndex(qBound(0, int(CurrCfg.FtiCreateMode), 2));
    ftiCreateModeChanged();
    {
        const QSignalBlocker quiet(CBFtiCorvane);
        CBFtiCorvane->setChecked(FtiCfg.UseCorvane);
    }
    CBFtiIgnoreDigits->setChecked(FtiCfg.IgnoreDigits);
    EditIgnoreLength->setText(QString::number(FtiCfg.IgnoreLength));
    EditMaxFileSize->setText(QString::number(FtiCfg.MaxFileSize));
}

void TFormOptions::ftiCreateModeChanged()
{
    if (CoBoxFtiCreateMode->currentIndex() == 2 && m_dm.DokSQL.Active()
        && !m_dm.DokSQL.FindField(QStringLiteral("FTIUPDATE"))) {
        const int answer = MessageDlg(QStringLiteral("Datenfeld FTIUPDATE nicht gefunden. Das Feld wird jetzt der "
                                                     "Dokumenttabelle hinzugefügt."),
                                      mtInformation, TMsgDlgButtons{mbOK, mbCancel, mbHelp}, 8003);
        if (answer == mrOk) {
            const QStringList sql = m_dm.DokSQL.SQL;
            try {
                m_dm.AddFtiUpdateField();
            } catch (const Exception &e) {
                MessageDlg(QStringLiteral("Das Feld FTIUPDATE konnte nicht hinzugefügt werden:\n") + e.message(),
                           mtError, TMsgDlgButtons{mbOK}, 0);
                CoBoxFtiCreateMode->setCurrentIndex(1);
            }
            // The document query comes back with the new column.
            try {
                m_dm.DokSQL.Open();
            } catch (const Exception &) {
            }
        } else {
            CoBoxFtiCreateMode->setCurrentIndex(1);
        }
    }
    const int mode = CoBoxFtiCreateMode->currentIndex();
    for (QWidget *w : PanelFTI->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(mode == 1 || mode == 2);
    const bool files = mode == 2;
    for (QWidget *w : {static_cast<QWidget *>(LabelFileExt), static_cast<QWidget *>(BtnFileExt),
                       static_cast<QWidget *>(LabelMaxFileSize1), static_cast<QWidget *>(LabelMaxFileSize2),
                       static_cast<QWidget *>(EditMaxFileSize)})
        w->setEnabled(files);
    BtnFTIHelp->setEnabled(true);
}

void TFormOptions::StoreFullTextSettings(bool write)
{
    const int mode = qMax(0, CoBoxFtiCreateMode->currentIndex());
    const int ignoreLength = FtiNumberOr(EditIgnoreLength->text(), 4);
    const int maxFileSize = FtiNumberOr(EditMaxFileSize->text(), 2);
    if (mode != CurrCfg.FtiCreateMode || CBFtiIgnoreDigits->isChecked() != FtiCfg.IgnoreDigits
        || ignoreLength != FtiCfg.IgnoreLength || maxFileSize != FtiCfg.MaxFileSize)
        FtiSettingsChanged = true;
    FtiCfg.CreateMode = quint8(mode);
    CurrCfg.FtiCreateMode = quint8(mode);
    FtiCfg.IgnoreDigits = CBFtiIgnoreDigits->isChecked();
    m_dm.SetWordChars(FtiCfg.IgnoreDigits);
    FtiCfg.UseCorvane = CBFtiCorvane->isChecked();
    if (FtiCfg.UseCorvane != CurrCfg.FtiUseIndexer)
        CurrCfg.FtiUseIndexer = m_dm.UsesCorvane();
    FtiCfg.IgnoreLength = ignoreLength;
    FtiCfg.MaxFileSize = maxFileSize;
    if (write) {
        writeAdminIniReported(AdminIniPath());
        WriteFtiModeToAccessFile();
    }
}

void TFormOptions::WriteFtiModeToAccessFile()
{
    if (!IsQvpFile(CurrCfg.DocDbFile))
        return;
    try {
        TMemIniFile ini(CurrCfg.DocDbFile);
        if (ini.ReadInteger(QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode"), -1) == CurrCfg.FtiCreateMode)
            return;
        ini.WriteInteger(QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode"), CurrCfg.FtiCreateMode);
        ini.UpdateFile();
    } catch (const Exception &e) {
        MessageDlg(QStringLiteral("Der Volltextindex-Modus konnte nicht in \"%1\" gespeichert werden.\n%2")
                       .arg(CurrCfg.DocDbFile, e.message()),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        m_checkFailed = true;
    }
}

int TFormOptions::AskRebuildIndex()
{
    QString text = QStringLiteral("Möchten Sie den Volltextindex jetzt neu erstellen?");
    if (!CurrCfg.FtiUseIndexer)
        text += QStringLiteral(" Diese Funktion ist bei großen Datenbanken sehr zeitaufwändig und sollte im "
                               "Netzwerkbetrieb z.B. nachts ausgeführt werden.");
    return MessageDlg(text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 4524);
}

void TFormOptions::EditStopWords()
{
    const QString text = stopWordTextFileName();
    if (!FileExists(text) && FileExists(GetStopWordFileName()))
        CopyFileChecked(GetStopWordFileName(), text, 1, false);
    if (!editListFile(this, QStringLiteral("Vom Gesamtindex ignorierte Wörter"), text))
        return;
    FtiSettingsChanged = true;
    StoreFullTextSettings(true);
    try {
        RebuildStopWordList();
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

void TFormOptions::EditFileTypes()
{
    QStringList lines;
    const bool saved =
        editListFile(this, QStringLiteral("Datei-Typen der zu indizierenden Dokumentdateien"), GetFtiExtFileName(), &lines);
    CheckPdfToText(lines);
    if (!saved)
        return;
    FtiSettingsChanged = true;
    StoreFullTextSettings(true);
    LoadFtiExtList();
}
