// The text window, the help window with its context map, the password
// dialog and the address dialog.
#include "mainwindow/common/helpform.h"
#include "mainwindow/common/infoform.h"
#include <QMenu>
#include <QPlainTextEdit>
#include "mainwindow/common/loginform.h"
#include "mainwindow/common/passwort.h"
#include "mainwindow/common/wwwadrdlg.h"
#include "mainwindow/common/optionen.h"
#include "foundation/base/config.h"
#include "bars/barbutton.h"
#include "htmlview/htmlpane.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct ShareDir
{
    ShareDir() { qputenv("QUARVO_SHARE_DIR", QFile::encodeName(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share"))); }
    ~ShareDir() { qunsetenv("QUARVO_SHARE_DIR"); }
};

} // namespace

TEST(TextWindow, APresetFileSavesWithoutAskingAndClosingThenAsksNothing)
{
    QTemporaryDir dir;
    DialogAnswerer dialogs;
    TInfoForm info;
    info.FileName = dir.filePath(QStringLiteral("liste.txt"));
    info.show();
    EXPECT_FALSE(info.uxBarBtnSave->Enabled());
    info.InfoMemo->setPlainText(QStringLiteral("erste Zeile\nzweite Zeile"));
    EXPECT_TRUE(info.uxBarBtnSave->Enabled());
    info.uxBarBtnSave->DirectClick();
    EXPECT_TRUE(dialogs.requests().isEmpty());
    EXPECT_EQ(ReadTextFile(info.FileName), QStringLiteral("erste Zeile\nzweite Zeile\n"));
    EXPECT_FALSE(info.uxBarBtnSave->Enabled());
    EXPECT_TRUE(info.Saved());
    EXPECT_TRUE(info.close());
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST(TextWindow, ClosingAChangedTextAsksAndACancelledSaveKeepsItOpen)
{
    QTemporaryDir dir;
    const struct
    {
        int answer;              // to "Änderungen Speichern ?"
        bool chooseFile;         // the save dialog is answered with a file
        bool closes;
    } cases[] = {
        {mrCancel, false, false},
        {mrNo, false, true},
        {mrYes, false, false},   // the save dialog cancelled
        {mrYes, true, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        DialogAnswerer dialogs;
        const QString target = dir.filePath(QStringLiteral("gespeichert%1.txt").arg(++n));
        dialogs.answerWith([&](const DialogRequest &r) {
            EXPECT_EQ(r.text, QStringLiteral("Änderungen Speichern ?"));
            return c.answer;
        });
        dialogs.answerWith([&](const DialogRequest &r) {
            auto *save = qobject_cast<QFileDialog *>(r.dialog);
            EXPECT_TRUE(save);
            if (!save || !c.chooseFile)
                return int(mrCancel);
            EXPECT_EQ(save->windowTitle(), QStringLiteral("Datei speichern"));
            save->selectFile(target);
            return int(mrOk);
        });
        TInfoForm info;
        info.show();
        info.InfoMemo->setPlainText(QStringLiteral("geändert"));
        EXPECT_EQ(info.close(), c.closes) << n;
        ASSERT_FALSE(dialogs.requests().isEmpty());
        EXPECT_EQ(dialogs.requests().first().text, QStringLiteral("Änderungen Speichern ?"));
        EXPECT_EQ(QFile::exists(target), c.chooseFile) << n;
        EXPECT_EQ(info.uxBarBtnSave->Enabled(), !c.closes || c.answer == mrNo) << n;
    }
}

TEST(TextWindow, TheMacroMonitorClosesWithoutAQuestionAndTheSeparatorHasThreeLines)
{
    DialogAnswerer dialogs;
    TInfoForm monitor;
    monitor.ShowAsMacroMonitor();
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Makro-Monitor"));
    EXPECT_TRUE(monitor.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(monitor.geometry().size(), QSize(600, 200));
    EXPECT_FALSE(monitor.isModal());
    monitor.AddLine(QStringLiteral("ExecuteMacroFile: a.qvm..."));
    TInfoForm::AddSeparatorLine(monitor, 60);
    EXPECT_EQ(monitor.InfoMemo->toPlainText().split(u'\n'),
              (QStringList{QStringLiteral("ExecuteMacroFile: a.qvm..."), QString(), QString(60, u'-'), QString()}));
    EXPECT_TRUE(monitor.close());
    EXPECT_TRUE(dialogs.requests().isEmpty());

    // Its text's menu opens on a right click, also after it was shown as the monitor again.
    monitor.ShowAsMacroMonitor();
    monitor.ShowAsMacroMonitor();
    emit monitor.InfoMemo->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(monitor.PopupMemo->isVisible());
    monitor.PopupMemo->hide();
}

TEST(TextWindow, PrintsItsLinesThroughThePrintDialog)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext fehlt";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *print = qobject_cast<QPrintDialog *>(r.dialog);
        EXPECT_TRUE(print);
        if (!print)
            return int(mrCancel);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(mrOk);
    });
    TInfoForm info;
    info.InfoMemo->setPlainText(QStringLiteral("Gesamt-Index: 12 Wörter\nIgnorierte Wörter: stopword.lst"));
    info.uxBarBtnPrint->DirectClick();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Gesamt-Index: 12 Wörter"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("Ignorierte Wörter: stopword.lst"))) << qPrintable(printed);
}

TEST(HelpWindow, EachContextFindsItsPageAndAnUnknownOneTheContents)
{
    ShareDir share;
    const struct
    {
        int context;
        const char *page;
    } cases[] = {
        {0, "index.htm"},       {10, "erste-schritte.htm"}, {1500, "suchen.htm"}, {521, "suchen.htm"},
        {514, "datenbank.htm"}, {510, "dokumente.htm"},     {21, "administrator.htm"}, {1502, "auswahllisten.htm"},
        {77777, "index.htm"},   {-1, "index.htm"},
        // The set-up assistant's pages lead to the first steps.
        {11100, "erste-schritte.htm"}, {11900, "erste-schritte.htm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo(HelpPageOfContext(c.context)).fileName(), QLatin1String(c.page)) << c.context;
    // Every page the map names is there.
    const QStringList map = ReadTextFile(HelpFolder() + QStringLiteral("kontexte.txt")).split(u'\n');
    for (const QString &line : map) {
        if (!line.startsWith(u'#') && line.contains(u'=')) {
            EXPECT_TRUE(QFile::exists(HelpFolder() + line.section(u'=', 1).trimmed())) << qPrintable(line);
        }
    }
}

TEST(HelpWindow, AMapPointingOutsideTheHelpFolderIsIgnored)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("help")));
    qputenv("QUARVO_SHARE_DIR", QFile::encodeName(dir.path()));
    const auto unset = qScopeGuard([] { qunsetenv("QUARVO_SHARE_DIR"); });
    WriteTextFile(dir.filePath(QStringLiteral("help/kontexte.txt")),
                  QStringLiteral("5=../geheim.htm\n6=seite.htm\n7-9=bereich.htm\n8=genau.htm\nx=seite.htm\n"));
    for (const char *file : {"geheim.htm", "help/index.htm", "help/seite.htm", "help/bereich.htm", "help/genau.htm"})
        WriteTextFile(dir.filePath(QLatin1String(file)), QStringLiteral("<p>x</p>"));
    EXPECT_EQ(QFileInfo(HelpPageOfContext(5)).fileName(), QStringLiteral("index.htm"));
    EXPECT_EQ(QFileInfo(HelpPageOfContext(6)).fileName(), QStringLiteral("seite.htm"));
    EXPECT_EQ(QFileInfo(HelpPageOfContext(7)).fileName(), QStringLiteral("bereich.htm"));
    EXPECT_EQ(QFileInfo(HelpPageOfContext(8)).fileName(), QStringLiteral("genau.htm"));
    // Without the contents page there is nothing to show.
    QFile::remove(dir.filePath(QStringLiteral("help/index.htm")));
    EXPECT_TRUE(HelpPageOfContext(5).isEmpty());
}

TEST(HelpWindow, ShowHelpContextOpensThePageInTheProgramsViewer)
{
    ShareDir share;
    const HelpHandler previous = SetHelpHandler({});
    const auto restore = qScopeGuard([&] { SetHelpHandler(previous); });
    QWidget owner;
    ASSERT_TRUE(InstallHelpViewer(&owner));
    EXPECT_FALSE(InstallHelpViewer(&owner));   // once
    ShowHelpContext(1500);
    THelpForm *help = HelpWindow();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(QFileInfo(help->Viewer()->CurrentFile()).fileName(), QStringLiteral("suchen.htm"));
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Hilfe - Dokumente suchen"));
    help->resize(640, 520);
    QDir().mkpath(QStringLiteral("screenshots"));
    help->grab().save(QStringLiteral("screenshots/help_window.png"));
    help->BtnContents->click();
    EXPECT_EQ(QFileInfo(help->Viewer()->CurrentFile()).fileName(), QStringLiteral("index.htm"));
    help->BtnBack->click();
    EXPECT_EQ(QFileInfo(help->Viewer()->CurrentFile()).fileName(), QStringLiteral("suchen.htm"));
    RemoveHelpViewer();
    EXPECT_FALSE(HelpWindow());
    EXPECT_FALSE(HelpAvailable());
}

TEST(HelpWindow, HelpAskedFromAModalDialogIsInFrontOfItAndUsable)
{
    ShareDir share;
    const HelpHandler previous = SetHelpHandler({});
    const auto restore = qScopeGuard([&] {
        RemoveHelpViewer();
        SetHelpHandler(previous);
    });
    QWidget owner;
    owner.show();
    ASSERT_TRUE(InstallHelpViewer(&owner));
    ShowHelpContext(1500);   // first from the window itself
    ASSERT_TRUE(HelpWindow());
    EXPECT_EQ(HelpWindow()->parentWidget(), &owner);
    QDialog dialog(&owner);
    // A window the open modal dialog does not own would be behind it and take no input.
    QWidget *helpParent = nullptr;
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&] {
        ShowHelpContext(1500);
        helpParent = HelpWindow() ? HelpWindow()->parentWidget() : nullptr;
        shown = HelpWindow() && HelpWindow()->isVisible();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(helpParent, &dialog);
    EXPECT_TRUE(shown);
    // From the window again, it is the window's.
    ShowHelpContext(1500);
    ASSERT_TRUE(HelpWindow());
    EXPECT_EQ(HelpWindow()->parentWidget(), &owner);
}

TEST(PasswordDialog, TakesTwentyCharactersWithTheTestSuffixAndStartsEmpty)
{
    TPasswortDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Administrator"));
    const QString entry = QStringLiteral("ZWANZIGZEICHENLANG20\tProbeLauf");
    dialog.PasswortEdit->setText(entry);
    EXPECT_EQ(dialog.PasswortEdit->text(), entry.left(29));
    EXPECT_EQ(dialog.PasswortEdit->echoMode(), QLineEdit::Password);
    dialog.show();
    EXPECT_TRUE(dialog.PasswortEdit->text().isEmpty());
}

TEST(AddressDialog, BrowsingStartsEmptyForAnAddressAndWithTheFileOtherwise)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("seite.html"));
    WriteTextFile(page, QStringLiteral("<p>x</p>"));
    TwwwAdrDlgForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Internet-Adresse öffnen"));
    EXPECT_EQ(form.AdrEdit->text(), QStringLiteral("http://www."));
    QStringList started;
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *open = qobject_cast<QFileDialog *>(r.dialog);
        EXPECT_TRUE(open);
        started << (open ? open->selectedFiles().value(0) : QString());
        return int(mrCancel);
    });
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *open = qobject_cast<QFileDialog *>(r.dialog);
        started << (open ? open->selectedFiles().value(0) : QString());
        open->selectFile(page);
        return int(mrOk);
    });
    form.DurchsuchenBtnClick();   // "http://www.": no file name
    EXPECT_EQ(form.AdrEdit->text(), QStringLiteral("http://www."));
    form.AdrEdit->setText(page);
    form.DurchsuchenBtnClick();
    ASSERT_EQ(started.size(), 2);
    EXPECT_FALSE(QFileInfo(started.at(0)).isFile()) << qPrintable(started.at(0));
    EXPECT_EQ(started.at(1), page);
    EXPECT_EQ(form.AdrEdit->text(), page);
}

TEST(ErrorLogView, AHugeLogShowsItsNewestLinesInTheTextWindow)
{
    QTemporaryDir dir;
    const TCurrConfigRec saved = CurrCfg;
    const auto restore = qScopeGuard([&] { CurrCfg = saved; });
    CurrCfg.CommonFilesPath = dir.path() + u'/';
    QFile log(dir.filePath(QStringLiteral("Error.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    const QByteArray line = QByteArray(99, 'x') + '\n';
    for (int i = 0; i < 100 * 1024 * 1024 / 100; ++i)
        log.write(line);
    log.write("letzte Zeile: Fehler beim Speichern\n");
    log.close();
    QString shown;
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *info = dynamic_cast<TInfoForm *>(r.dialog);
        EXPECT_TRUE(info);
        if (info)
            shown = info->InfoMemo->toPlainText();
        return int(mrOk);
    });
    EXPECT_EQ(ShowErrorLog(), 0);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("(Die Logdatei ist 100"))) << qPrintable(shown.left(80));
    EXPECT_TRUE(shown.trimmed().endsWith(QStringLiteral("letzte Zeile: Fehler beim Speichern")));
    EXPECT_LT(shown.size(), 5 * 1024 * 1024);
    EXPECT_TRUE(QFile::exists(log.fileName()));
}
