// Files between the program, the desktop's clipboard and a folder, as a user
// moves them on a real X server: two files another program copied (xclip
// offers them as a URI list) are pasted into the grid with Ctrl+V and become
// documents; both are sent to a folder ("Senden an andere..."), which gets
// them byte for byte and the protocol a line each; one of them, found by its
// name, is copied with Ctrl+C and another program (xclip) reads the file
// back from the clipboard.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

TEST(EndToEnd, FilesArePastedAsDocumentsSentToAFolderAndCopiedBackToTheClipboard)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh installs it)";
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    const QString one = program.homeFile(QStringLiteral("Eingang/Angebot Müller.pdf"));
    const QString two = program.homeFile(QStringLiteral("Eingang/Plan.pdf"));
    ASSERT_TRUE(e2e::writeFile(one, "%PDF-1.4\n% Angebot\n") && e2e::writeFile(two, "%PDF-1.4\n% Plan\n"));
    // The protocol is off in a new installation; the administrator switches
    // it on in admin.ini of the common files.
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini")),
                                   "[DataBase]\nProtocol=1\n"));
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const QString lastId = e2e::sqlite(database, QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT"));

    // Another program copies the two files.
    const QByteArray uris = QUrl::fromLocalFile(one).toEncoded() + "\r\n" + QUrl::fromLocalFile(two).toEncoded() + "\r\n";
    ASSERT_TRUE(x.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                QStringLiteral("text/uri-list"), QStringLiteral("-i")},
                      nullptr, uris));

    // Ctrl+V on the grid: the question, then each new document's record.
    ASSERT_TRUE(program.click(main, 534, 369));
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+v")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > 1; }, 20000)) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_clipboard_question.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    const QString query = QStringLiteral("SELECT NAME || '|' || FILENAME FROM DOCUMENT WHERE DOCID > ") + lastId
                        + QStringLiteral(" ORDER BY NAME");
    int editors = 0;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            if (e2e::sqlite(database, query).count(u'\n') == 1)
                return true;
            if (program.activeWindowTitle().startsWith(QStringLiteral("Dokument per Drag&Drop importieren"))) {
                if (editors++ == 0)
                    program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_clipboard_record.png")));
                program.keys(QStringLiteral("alt+o"));
                QThread::msleep(500);
            }
            return false;
        },
        60000))
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_EQ(e2e::sqlite(database, query), QStringLiteral("Angebot Müller|") + one + u'\n' + QStringLiteral("Plan|") + two);

    // Both new documents (the last two rows) sent to a folder.
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Quarvo")).isEmpty());
    ASSERT_TRUE(program.click(main, 534, 456));
    ASSERT_TRUE(program.click(main, 534, 473));
    ASSERT_TRUE(x.run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")}));
    ASSERT_TRUE(program.click(main, 534, 456));
    ASSERT_TRUE(x.run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")}));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_clipboard_two_marked.png")), main));
    const QString target = program.homeFile(QStringLiteral("Ausgang"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+d s s")));
    const QString folderDialog = program.waitForActiveWindow(QStringLiteral("Zielverzeichnis"), 20000);
    ASSERT_FALSE(folderDialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_clipboard_folder_dialog.png")), folderDialog));
    // It starts in the home folder: the name is enough.
    ASSERT_TRUE(program.type(QStringLiteral("Ausgang")));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_TRUE(e2e::waitUntil([&] { return QFile::exists(target + QStringLiteral("/Plan.pdf")); }, 20000))
        << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_EQ(bytes(target + QStringLiteral("/Angebot Müller.pdf")), bytes(one));
    EXPECT_EQ(bytes(target + QStringLiteral("/Plan.pdf")), bytes(two));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL LIKE 'Datei nach %"
                                                   "Ausgang% kopiert' AND DOCID > ") + lastId),
              QStringLiteral("2"));

    // "Plan" found by its name, copied with Ctrl+C, read by another program.
    // Every dialog closed (untitled windows are hints and pop-ups).
    const auto dialogs = [&] {
        int titled = 0;
        for (const auto &w : program.windows())
            titled += !w.second.isEmpty();
        return titled - 1;
    };
    ASSERT_TRUE(e2e::waitUntil([&] { return dialogs() == 0; }, 20000)) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Quarvo")).isEmpty());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_clipboard_sent.png")), main));
    ASSERT_TRUE(program.click(main, 412, 176));
    ASSERT_TRUE(program.type(QStringLiteral("Plan")));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    QThread::msleep(1000);
    ASSERT_TRUE(program.click(main, 534, 369));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_clipboard_found.png")), main));
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+c")));
    QString copied;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            copied.clear();
            x.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                            QStringLiteral("text/uri-list"), QStringLiteral("-o")},
                  &copied);
            return copied.contains(QStringLiteral("Plan.pdf"));
        },
        20000))
        << qPrintable(copied);
    EXPECT_EQ(copied, QString::fromLatin1(QUrl::fromLocalFile(two).toEncoded() + "\r\n"));
    EXPECT_TRUE(program.quit());
}
