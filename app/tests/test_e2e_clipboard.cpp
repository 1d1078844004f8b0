// Files between the program and the desktop's clipboard, as a user moves
// them on a real X server: two files another program copied (xclip offers
// them as a URI list) are pasted into the grid with Ctrl+V and become
// documents; one of them, found by its name, is copied with Ctrl+C and
// another program (xclip) reads the file back from the clipboard.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString clipboardPng(const char *name)
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir + QStringLiteral("/e2e_clipboard_%1.png").arg(QLatin1String(name));
}

bool writeClipboardFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(EndToEnd, FilesArePastedAsDocumentsAndCopiedBackToTheClipboard)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh installs it)";
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    const QString one = program.homeFile(QStringLiteral("Eingang/Angebot Müller.pdf"));
    const QString two = program.homeFile(QStringLiteral("Eingang/Plan.pdf"));
    ASSERT_TRUE(writeClipboardFile(one, "%PDF-1.4\n% Angebot\n") && writeClipboardFile(two, "%PDF-1.4\n% Plan\n"));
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
    EXPECT_TRUE(program.settledScreenshot(clipboardPng("question")));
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
                    program.settledScreenshot(clipboardPng("record"));
                program.keys(QStringLiteral("alt+o"));
                QThread::msleep(500);
            }
            return false;
        },
        60000))
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_EQ(e2e::sqlite(database, query), QStringLiteral("Angebot Müller|") + one + u'\n' + QStringLiteral("Plan|") + two);

    // "Plan" found by its name, copied with Ctrl+C, read by another program.
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Quarvo")).isEmpty());
    ASSERT_TRUE(program.click(main, 412, 176));
    ASSERT_TRUE(program.type(QStringLiteral("Plan")));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    QThread::msleep(1000);
    ASSERT_TRUE(program.click(main, 534, 369));
    EXPECT_TRUE(program.settledScreenshot(clipboardPng("found"), main));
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
