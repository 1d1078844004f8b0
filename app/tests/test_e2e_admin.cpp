// The administrator's database tools as a user runs them on a real X server:
// logged in, a field added through the field dialog, the maintenance jobs
// run, the records checked against their files
// (one file deleted), the document paths moved and a saved query run with
// the test-mode monitor on; what changed read back by sqlite3.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

void pauseMs(int ms)
{
    e2e::waitUntil([] { return false; }, ms);
}

} // namespace

TEST(EndToEnd, TheAdministratorRunsTheDatabaseToolsThroughTheWindow)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());

    // Between two starts: every document gets a file of its own below
    // "alt/" but the first, whose file is missing; a saved query on two of
    // them; the developer menu on.
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const QString folder = QFileInfo(database).path() + u'/';
    const QStringList ids = e2e::sqlite(database, QStringLiteral("SELECT DOCID FROM DOCUMENT ORDER BY DOCID"))
                                .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(ids.size(), 3) << "the first start's sample documents";
    const QString alt = program.homeFile(QStringLiteral("akten/alt/"));
    const QString neu = program.homeFile(QStringLiteral("akten/neu/"));
    for (const QString &id : ids) {
        e2e::sqlite(database, QStringLiteral("UPDATE DOCUMENT SET DOCTYPE = 'D', FILENAME = '%1%2.txt' WHERE DOCID = %2").arg(alt, id));
        if (id != ids.first()) {
            ASSERT_TRUE(e2e::writeFile(alt + id + QStringLiteral(".txt"), "Inhalt " + id.toUtf8()));
        }
    }
    ASSERT_TRUE(e2e::writeFile(folder + QStringLiteral("zwei.sql"),
                               QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID IN (%1, %2)").arg(ids[1], ids[2]).toUtf8()));
    ASSERT_TRUE(e2e::writeFile(folder + QStringLiteral("sqlmnu.itm"), ("Zwei Dokumente | " + folder + "zwei.sql\r\n").toUtf8()));
    // The common folder's admin.ini (a cancelled assistant wrote none).
    const QString adminIni = program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini"));
    {
        QFile ini(adminIni);
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\r\n[Developer]\r\nActive=1\r\n");
    }

    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(false);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());

    // Administrator (no password set: the hint box); with the developer
    // menu on, the program starts on the administrator's level already.
    if (!program.activeWindowTitle().contains(QStringLiteral("(Admin)"))) {
        ASSERT_TRUE(program.keys(QStringLiteral("alt+a o a")));
        pauseMs(1500);
        EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_login.png"))));
        ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    }
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("(Admin)")); }, 20000))
        << qPrintable(program.activeWindowTitle());

    // The field dialog: a new text field KUNDE of 40 characters, without a
    // caption (asked), added (asked).
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d f")));
    const QString fields = program.waitForActiveWindow(QStringLiteral("Datenbankfelder definieren"), 20000);
    ASSERT_FALSE(fields.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+n")));
    pauseMs(500);
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(program.type(QStringLiteral("KUNDE")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+g ctrl+a")));
    ASSERT_TRUE(program.type(QStringLiteral("40")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_fields_new.png")), fields));
    // "&Übernehmen" shares its letter with "&Überblick": clicked.
    ASSERT_TRUE(program.click(fields, 668, 77));
    for (int question = 0; question < 2; ++question) {
        ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
        EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_fields_question%1.png").arg(question))));
        ASSERT_TRUE(program.keys(QStringLiteral("alt+j")));
        pauseMs(1000);
    }
    ASSERT_TRUE(e2e::waitUntil(
        [&] { return e2e::sqlite(database, QStringLiteral("SELECT type FROM pragma_table_info('DOCUMENT') WHERE name = 'KUNDE'")).contains(QStringLiteral("40")); },
        30000))
        << qPrintable(e2e::sqlite(database, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('DOCUMENT')")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_fields_added.png")), fields));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datenbankfelder definieren")));

    // Maintenance: all three jobs.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
    // "&Datenbankpflege..." shares its letter with "Übersicht &drucken" above it.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d d d Return")));
    const QString repair = program.waitForActiveWindow(QStringLiteral("Datenbankpflege"), 20000);
    ASSERT_FALSE(repair.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t")));
    pauseMs(3000);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_repair.png"))));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Datenbankpflege")); }, 60000))
        << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datenbankpflege")));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("PRAGMA quick_check")).trimmed(), QStringLiteral("ok"));

    // The check of the records: the first document's file is missing, its
    // record is deleted; then the summary.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d p")));
    ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_check_question.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+j")));
    pauseMs(1500);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_check_summary.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil(
        [&] { return e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = ") + ids.first()).trimmed() == u'0'; },
        20000));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).trimmed(), QString::number(ids.size() - 1));

    // The paths: every file of "alt/" moved to "neu/".
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
    // "Dateipfade &ändern...": two entries above "&Datenbankpflege...".
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d d d")));
    pauseMs(300);
    ASSERT_TRUE(program.keys(QStringLiteral("Up Up")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_database_menu.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    const QString paths = program.waitForActiveWindow(QStringLiteral("Verzeichnisse ändern"), 20000);
    ASSERT_FALSE(paths.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.type(alt));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Tab")));
    ASSERT_TRUE(program.type(neu));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Tab End")));   // "in das neue Verzeichnis verschieben"
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_paths.png")), paths));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));   // "Starten", the default button
    pauseMs(1500);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_paths_question.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a")));   // "&Alle"
    pauseMs(1500);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_paths_summary.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Verzeichnisse ändern")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Verzeichnisse ändern")));
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE FILENAME LIKE '%1%'").arg(neu)).trimmed(),
              QString::number(ids.size() - 1));
    EXPECT_TRUE(QFile::exists(neu + ids[1] + QStringLiteral(".txt")));
    EXPECT_FALSE(QFile::exists(alt + ids[1] + QStringLiteral(".txt")));

    // The test mode's monitor, then the saved query (Ctrl+1).
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+e Down Return")));
    ASSERT_FALSE(program.waitForWindow(QStringLiteral("System-Testmodus"), 20000).isEmpty())
        << "windows: " << program.windows().size();
    pauseMs(1000);
    ASSERT_TRUE(program.click(main, 700, 600));   // the grid's empty part, beside the monitor
    const QString before = program.activeWindowTitle();
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+1")));
    pauseMs(2000);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_admin_saved_query.png"))));
    EXPECT_EQ(program.activeWindowTitle(), before) << "no message came up";

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
