#include "capture/dialogs/mail/mailview.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "capture/dialogs/mail/maildoc.h"
#include "capture/dialogs/mail/mailparse.h"
#include "foundation/base/globals.h"
#include "foundation/base/regtool.h"
#include "htmlview/htmlpane.h"
#include "mainwindow/common/menubar.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/graphics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWhatsThis>

TFormEMail::TFormEMail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEMail"));
    setWindowTitle(QStringLiteral("EMail-Betrachter"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(640, 480);

    PanelHeader = new QWidget(this);
    PanelHeader->setObjectName(QStringLiteral("PanelHeader"));
    auto *grid = new QGridLayout(PanelHeader);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    const auto row = [this, grid](int r, const char *name, const char *caption, QLabel *&value, const char *valueName) {
        auto *label = new QLabel(QString::fromUtf8(caption), PanelHeader);
        label->setObjectName(QString::fromLatin1(name));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        value = new QLabel(PanelHeader);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, r, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, r, 1);
    };
    row(0, "LabelFrom", "Von:", LabelFromVal, "LabelFromVal");
    row(1, "LabelTo", "An:", LabelToVal, "LabelToVal");
    row(2, "LabelSubject", "Betreff:", LabelSubjectVal, "LabelSubjectVal");
    row(3, "LabelDate", "Datum:", LabelDateVal, "LabelDateVal");
    grid->setColumnStretch(1, 1);

    htmlPane = new ThtmlPane(this);
    htmlPane->setObjectName(QStringLiteral("htmlPane"));
    htmlPane->SetDefFontName(QStringLiteral("Times New Roman"));
    htmlPane->SetDefPreFontName(QStringLiteral("Courier New"));
    htmlPane->SetDefFontSize(8);

    // The header and the viewer fill what the menu bar's dock leaves.
    m_client = new QWidget(this);
    PanelHeader->setParent(m_client);
    htmlPane->setParent(m_client);
    auto *layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelHeader);
    layout->addWidget(htmlPane, 1);
    buildBars();
    readSettings();
}

TFormEMail::~TFormEMail()
{
    writeSettings();
    delete m_barManager;
}

void TFormEMail::buildBars()
{
    m_barManager = new TuxBarManager(this, QStringLiteral("BarMan"));
    TuxBarManager &m = *m_barManager;
    m.Categories().Add(QStringLiteral("Menü"));
    const auto button = [&m](const char *name, const char *caption, std::function<void()> click) {
        auto *b = new TuxBarButton(&m);
        b->SetName(QString::fromLatin1(name));
        b->SetCategory(0);
        b->SetCaption(QString::fromUtf8(caption));
        if (click)
            b->OnClick = [click = std::move(click)](TObject *) { click(); };
        return b;
    };
    TuxBarButton *saveAs = button("FileSaveAsItem", "&Exportieren...", [this] { FileSaveAsItemClick(); });
    TuxBarButton *print = button("PrintButton", "&Drucken...", {});
    print->SetVisible(ivNever);
    TuxBarButton *exit = button("FileExitItem", "&Schließen", [this] { close(); });
    WordWrapItem = button("WordWrapItem", "Zeilenumbruch", {});
    WordWrapItem->SetButtonStyle(bsChecked);
    WordWrapItem->SetVisible(ivNever);
    ShowHeaderItem = button("ShowHeaderItem", "Kopfzeilen", {});
    ShowHeaderItem->SetButtonStyle(bsChecked);
    ShowHeaderItem->SetDown(true);
    ShowHeaderItem->SetVisible(ivNever);
    ShowHeaderItem->OnClick = [this](TObject *) { ShowMailHeader(); };
    TuxBarButton *font = button("FormatFont", "&Schriftart ändern...", [this] { FormatFontClick(); });
    TuxBarButton *helpContents = button("HelpContentsItem", "&Hilfethemen", [] { ShowHelpContext(0); });
    TuxBarButton *helpDD = button("HelpDDItem", "Dra&g&&Drop", [] { ShowHelpContext(520); });
    TuxBarButton *helpContext = button("HelpContext", "&Direkthilfe", [] { QWhatsThis::enterWhatsThisMode(); });

    TuxBar *menu = AddMainMenuBar(m);
    const auto sub = [&](const char *name, const char *caption, std::initializer_list<TuxBarButton *> items) {
        auto *s = new TuxBarSubItem(&m);
        s->SetName(QString::fromLatin1(name));
        s->SetCategory(0);
        s->SetCaption(QString::fromUtf8(caption));
        for (TuxBarButton *b : items)
            s->ItemLinks()->Add()->SetItem(b);
        menu->ItemLinks()->Add()->SetItem(s);
    };
    sub("FileMenu", "&Datei", {saveAs, print, exit});
    sub("FormatMenu", "&Format", {WordWrapItem, ShowHeaderItem, font});
    sub("HelpMenu", "&Hilfe", {helpContents, helpDD, helpContext});
    menu->SetVisible(true);
    if (!ComponentSettingsKey.isEmpty()) {
        try {
            m.LoadFromRegistry(ComponentSettingsKey + QStringLiteral("FormEMail.MainMenu"));
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("EMail-Betrachter: Menü nicht geladen: ") + e.message());
        }
    }
}

void TFormEMail::readSettings()
{
    try {
        TFont font = TFont::fromQFont(QFont(htmlPane->DefFontName(), htmlPane->DefFontSize()));
        if (!RegistrySettingsKey.isEmpty()) {
            LoadFontFromRegistry(RegistrySettingsKey, QStringLiteral("FormEMail.Memo.Font"), font);
            htmlPane->SetDefFontName(font.Name());
            htmlPane->SetDefFontSize(font.Size());
            htmlPane->SetDefFontColor(font.Color());
        }
        TRegistry reg;
        if (RegistrySettingsKey.isEmpty() || !reg.OpenKeyReadOnly(RegistrySettingsKey))
            return;
        // reading stops at the first value missing
        const char *const geometry[] = {"FormEMail.Top", "FormEMail.Height", "FormEMail.Left", "FormEMail.Width"};
        int v[4] = {y(), height(), x(), width()};
        for (int i = 0; i < 4; ++i) {
            if (!reg.ValueExists(QString::fromLatin1(geometry[i])))
                return;
            v[i] = reg.ReadInteger(QString::fromLatin1(geometry[i]));
            if (i == 1 || i == 3)
                i == 1 ? resize(width(), qMax(150, v[1])) : resize(qMax(200, v[3]), height());
            else
                move(i == 0 ? x() : v[2], i == 0 ? v[0] : y());
        }
        if (!reg.ValueExists(QStringLiteral("FormEMail.Memo.WordWrap")))
            return;
        WordWrapItem->SetDown(reg.ReadBool(QStringLiteral("FormEMail.Memo.WordWrap")));
        if (!reg.ValueExists(QStringLiteral("FormEMail.ShowHeader")))
            return;
        ShowHeaderItem->SetDown(reg.ReadBool(QStringLiteral("FormEMail.ShowHeader")));
    } catch (const Exception &) {
        // a damaged entry leaves the form as it was made
    }
}

void TFormEMail::writeSettings()
{
    if (m_barManager && !ComponentSettingsKey.isEmpty()) {
        try {
            m_barManager->SaveToRegistry(ComponentSettingsKey + QStringLiteral("FormEMail.MainMenu"));
        } catch (const Exception &) {
        }
    }
    if (RegistrySettingsKey.isEmpty())
        return;
    try {
        TFont font = TFont::fromQFont(QFont(htmlPane->DefFontName(), htmlPane->DefFontSize()));
        SaveFontToRegistry(RegistrySettingsKey, QStringLiteral("FormEMail.Memo.Font"), font);
        TRegistry reg;
        if (!reg.OpenKey(RegistrySettingsKey, false))
            return;
        reg.WriteInteger(QStringLiteral("FormEMail.Top"), y());
        reg.WriteInteger(QStringLiteral("FormEMail.Height"), height());
        reg.WriteInteger(QStringLiteral("FormEMail.Left"), x());
        reg.WriteInteger(QStringLiteral("FormEMail.Width"), width());
        reg.WriteBool(QStringLiteral("FormEMail.Memo.WordWrap"), WordWrapItem->Down());
        reg.WriteBool(QStringLiteral("FormEMail.ShowHeader"), ShowHeaderItem->Down());
    } catch (const Exception &) {
        // write errors are ignored
    }
}

void TFormEMail::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutClient();
}

void TFormEMail::layoutClient()
{
    if (!m_barManager)
        return;
    PlaceBetweenDockSites(*m_barManager, m_client);
}

void TFormEMail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layoutClient();
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormEMail::FormShow()
{
    ShowMailHeader();
    try {
        const QString file = shownFile();
        ViewKind = file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? u't' : u'h';
        if (ViewKind == u't')
            htmlPane->LoadTextFile(file);
        else
            htmlPane->LoadHtmlFile(file);
        htmlPane->ScrollToAnchor(QStringLiteral("Spacer"));
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

void TFormEMail::ShowMailHeader()
{
    const bool visible = ShowHeaderItem->Down();
    PanelHeader->setVisible(visible);
    if (!visible)
        return;
    QString text, file;
    try {
        file = shownFile();
        text = DecodeText(ReadBinaryFile(file).left(1 << 20));
    } catch (const Exception &) {
        text.clear();
    }
    const TMailHeaderValues values = ReadMailHeaderValues(text, !file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive));
    MailFrom = values.From;
    MailTo = values.To;
    MailSubject = values.Subject;
    MailDate = values.Date;
    const auto set = [](QLabel *label, const QString &value) {
        label->setText(value);
        label->setToolTip(value);
    };
    set(LabelFromVal, MailFrom);
    set(LabelToVal, MailTo);
    set(LabelSubjectVal, MailSubject);
    set(LabelDateVal, MailDate);
}

void TFormEMail::FileSaveAsItemClick()
{
    const bool html = ViewKind == u'h';
    QFileDialog dialog(this, QStringLiteral("Exportieren"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       html ? QStringLiteral("HTML (*.htm *.html)") : QStringLiteral("Text (*.txt)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(html ? QStringLiteral("htm") : QStringLiteral("txt"));
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        WriteBinaryFile(dialog.selectedFiles().constFirst(), ReadBinaryFile(shownFile()));
    } catch (const Exception &e) {
        QApplication::restoreOverrideCursor();
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFormEMail::FormatFontClick()
{
    QFontDialog dialog(QFont(htmlPane->DefFontName(), htmlPane->DefFontSize()), this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    const QFont f = dialog.selectedFont();
    htmlPane->SetDefFontName(f.family());
    htmlPane->SetDefFontSize(f.pointSize() > 0 ? f.pointSize() : htmlPane->DefFontSize());
    FormShow();
}

QString TFormEMail::shownFile()
{
    if (!MailFileName.endsWith(QLatin1String(".eml"), Qt::CaseInsensitive))
        return MailFileName;
    if (m_converted && m_convertedFrom == MailFileName)
        return m_converted->fileName();
    const QByteArray raw = ReadBinaryFile(MailFileName);
    RMailProperties mail;
    ParseMailText(raw, mail);
    const TMailFileContent content = BuildMailFileContent(mail, raw, 2, QString());
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quarvo-mail-XXXXXX") + content.Extension);
    if (!file->open() || file->write(content.Bytes) != content.Bytes.size() || !file->flush())
        throw EInOutError(QStringLiteral("Die Mail \"") + MailFileName
                          + QStringLiteral("\" kann nicht angezeigt werden: ") + file->errorString());
    m_converted = std::move(file);
    m_convertedFrom = MailFileName;
    return m_converted->fileName();
}

void ShowMailViewer(const QString &fileName, const QString &verb)
{
    TFormEMail form(QApplication::activeWindow());
    form.MailFileName = fileName;
    form.Verb = verb;
    ShowModal(form);
}
