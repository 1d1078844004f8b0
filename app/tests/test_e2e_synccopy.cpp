// The synchronous database as a user makes it on a real X server: a project
// chosen in the project tree, then the administrator's "Neue Datenbank" with
// the type "Synchrondatenbank" copies that search; the copy read back by sqlite3 (every row with its
// source key, the counters above them), the files below its doc folder and
// the access file naming its source.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

TEST(EndToEnd, TheWizardCopiesTheCurrentSearchIntoASynchronousDatabase)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString source = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(source.isEmpty());
    const QString documents = e2e::sqlite(source, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).trimmed();
    ASSERT_NE(documents, QStringLiteral("0"));
    // The search: the project "Quarvo\Handbuch" of the sample documents, chosen in the project tree.
    ASSERT_TRUE(program.click(main, 73, 212));
    e2e::waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_synccopy_search.png")), main));

    // Administrator, then Datei, Datenbank, Neu...
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o a")));
    e2e::waitUntil([] { return false; }, 1500);
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("(Admin)")); }, 20000))
        << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d n")));
    const QString wizard = program.waitForActiveWindow(QStringLiteral("Neue Datenbank"), 20000);
    ASSERT_FALSE(wizard.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());

    // "Synchrondatenbank", Paradox tables, the archive's name.
    ASSERT_TRUE(program.click(wizard, 60, 70));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_synccopy_main.png")), wizard));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    e2e::waitUntil([] { return false; }, 500);
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    e2e::waitUntil([] { return false; }, 500);
    ASSERT_TRUE(program.type(QStringLiteral("Unterwegs")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    e2e::waitUntil([] { return false; }, 500);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_synccopy_finish.png")), wizard));
    const qsizetype before = program.windows().size();
    ASSERT_TRUE(program.keys(QStringLiteral("alt+f")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > before; }, 60000)) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_synccopy_created.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Neue Datenbank")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+s")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Neue Datenbank")));

    const QString qvp = e2e::findFile(program.home(), QStringLiteral("Unterwegs.qvp"));
    ASSERT_FALSE(qvp.isEmpty());
    const QString folder = QFileInfo(qvp).path() + QStringLiteral("/Unterwegs/");
    const QString copy = folder + QStringLiteral("DOCUMENT.DB");
    // The documents of the project, each with its source key; the counter above them.
    const QString inProject = e2e::sqlite(source, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE PROJECT = 'Quarvo\\Handbuch'")).trimmed();
    ASSERT_NE(inProject, QStringLiteral("0"));
    ASSERT_NE(inProject, documents);
    EXPECT_EQ(e2e::sqlite(copy, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE SYNCDOCID = DOCID")).trimmed(), inProject);
    EXPECT_EQ(e2e::sqlite(copy, QStringLiteral("SELECT DISTINCT PROJECT FROM DOCUMENT")).trimmed(), QStringLiteral("Quarvo\\Handbuch"));
    EXPECT_EQ(e2e::sqlite(copy, QStringLiteral("SELECT (SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID') > MAX(DOCID) "
                                               "FROM DOCUMENT")).trimmed(),
              QStringLiteral("1"));
    // Each file that is in the copy lies below its doc folder and is there.
    const QStringList names = e2e::sqlite(copy, QStringLiteral("SELECT TRIM(FILENAME) FROM DOCUMENT WHERE FILENAME LIKE '")
                                                    + folder + QStringLiteral("doc/%'"))
                                  .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &name : names)
        EXPECT_TRUE(QFileInfo(name.trimmed()).isFile()) << qPrintable(name);
    // The access file names its source; the source keeps its documents
    // (protocol lines only with the protocol on, which a first start has off).
    QSettings access(qvp, QSettings::IniFormat);
    EXPECT_FALSE(access.value(QStringLiteral("SynchronizeDocDB/Source")).toString().isEmpty());
    EXPECT_EQ(e2e::sqlite(source, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).trimmed(), documents);
    EXPECT_TRUE(program.quit());
}
