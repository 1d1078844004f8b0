// Folder watching as a user meets it: the administrator's admin.ini names a
// watched folder, moves taken files into the document store (which lies
// inside the watched tree), and shows no record editor. Another program
// (cp) writes 50 files into the folder: each becomes one document with its
// bytes (sha256, read back by sqlite3) and the folder empties. A second start
// takes nothing again, neither the moved files nor the store's own. The
// full-text index is left to the index server, whose window, opened from the
// Administrator menu, shows the new documents' jobs.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The visible files directly in a folder (claims live in a hidden folder).
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

// Every file below a folder.
int filesBelow(const QString &folder)
{
    int n = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

} // namespace

TEST(EndToEnd, FilesCopiedIntoTheWatchedFolderBecomeDocumentsOnceAndTheFolderEmpties)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    const QString watched = program.homeFile(QStringLiteral("Eingang"));
    const QString store = watched + QStringLiteral("/Dokumente");
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini")),
                               QStringLiteral("[DirWatch]\nWatch=1\nPathPersonal=0\nPath=%1/\nWatchSubTrees=1\nFileOperation=1\n"
                                              "TimerInterval=500\n[Import]\nShowPropDlg=0\n[Document]\nDefaultFilePath=%2/\n"
                                              "[FullTextIndex]\nCorvane=1\n")
                                   .arg(watched, store)
                                   .toUtf8()));
    constexpr int files = 50;
    QMap<QString, QByteArray> hashes;
    const QString staging = program.homeFile(QStringLiteral("Scanner"));
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("Beleg %1").arg(i, 2, 10, QLatin1Char('0'));
        const QByteArray bytes = "%PDF-1.4\n% " + name.toUtf8() + '\n' + QByteArray(200 + 37 * i, char('a' + i % 26));
        ASSERT_TRUE(e2e::writeFile(staging + u'/' + name + QStringLiteral(".pdf"), bytes));
        hashes[name] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const QString count = QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME LIKE 'Beleg %'");
    ASSERT_EQ(e2e::sqlite(database, count), QStringLiteral("0"));

    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cp \"$0\"/*.pdf \"$1\"/"), staging, watched}), 0);
    ASSERT_TRUE(e2e::waitUntil([&] { return e2e::sqlite(database, count) == QString::number(files) && filesIn(watched).isEmpty(); }, 120000))
        << qPrintable(e2e::sqlite(database, count)) << " documents; left: " << qPrintable(filesIn(watched).join(u' ')) << "\n"
        << qPrintable(program.output());
    const QStringList rows = e2e::sqlite(database, QStringLiteral("SELECT NAME || '|' || FILENAME FROM DOCUMENT WHERE NAME LIKE 'Beleg %'"))
                                 .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), files);
    QMap<QString, int> seen;
    for (const QString &row : rows) {
        const QString name = row.section(u'|', 0, 0), file = row.section(u'|', 1);
        ++seen[name];
        EXPECT_TRUE(file.startsWith(store + u'/')) << qPrintable(row);
        EXPECT_EQ(e2e::sha256OfFile(file), hashes.value(name)) << qPrintable(row);
    }
    EXPECT_EQ(seen.size(), files);
    EXPECT_EQ(filesBelow(store), files) << "the store holds one file per document";
    ASSERT_TRUE(program.click(main, 534, 369));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dirwatch_grid.png")), main));

    // The index server's window, as an administrator opens it.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o a")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > 1; }, 20000)) << "no hint box";
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("(Admin)")); }, 20000))
        << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+m")));
    ASSERT_TRUE(program.waitForPopup(true));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dirwatch_admin_menu.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Down Down Return")));
    const QString corvane = program.waitForWindow(QStringLiteral("Corvane"), 20000);
    ASSERT_FALSE(corvane.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_dirwatch_corvane.png")), corvane));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+F4")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Corvane")));
    ASSERT_TRUE(program.quit()) << qPrintable(program.output());

    // A second start: nothing to take, nothing taken.
    const QString all = QStringLiteral("SELECT COUNT(*) FROM DOCUMENT");
    const QString before = e2e::sqlite(database, all);
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(false).isEmpty()) << qPrintable(program.output());
    QThread::msleep(3000);   // six intervals of the watcher
    EXPECT_EQ(e2e::sqlite(database, all), before);
    EXPECT_EQ(filesBelow(store), files);
    EXPECT_TRUE(program.quit()) << qPrintable(program.output());
}
