// The new-database wizard as the administrator uses it on a real X server:
// a document database with the records of the open one, then in the same
// showing a link file; both opened through "Datenbank öffnen..." and the new
// database read back by sqlite3.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(EndToEnd, TheWizardCreatesADocumentDatabaseWithCopiedRecordsAndALinkFile)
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

    // Administrator (no password set: the hint box), then Datei, Datenbank, Neu...
    ASSERT_TRUE(program.logInAsAdministrator()) << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d n")));
    const QString wizard = program.waitForActiveWindow(QStringLiteral("Neue Datenbank"), 20000);
    ASSERT_FALSE(wizard.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_newdb_main.png")), wizard));

    // Dokumentdatenbank, Paradox tables, the archive's name, records copied.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    e2e::waitUntil([] { return false; }, 500);
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    e2e::waitUntil([] { return false; }, 500);
    ASSERT_TRUE(program.type(QStringLiteral("Archiv 2.0/neu")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_newdb_filename.png")), wizard));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    e2e::waitUntil([] { return false; }, 500);
    ASSERT_TRUE(program.keys(QStringLiteral("alt+k")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_newdb_finish.png")), wizard));
    const qsizetype before = program.windows().size();
    ASSERT_TRUE(program.keys(QStringLiteral("alt+f")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > before; }, 30000)) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_newdb_created.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    const QString archive = e2e::findFile(program.home(), QStringLiteral("Archiv 20neu.qvp"));
    ASSERT_FALSE(archive.isEmpty());
    const QString created = QFileInfo(archive).path() + QStringLiteral("/Archiv 20neu/DOCUMENT.DB");
    EXPECT_EQ(e2e::sqlite(created, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).trimmed(), documents);
    EXPECT_NE(documents, QStringLiteral("0"));

    // Back to the first page: the link file.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Neue Datenbank")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+z")));
    e2e::waitUntil([] { return false; }, 500);
    ASSERT_TRUE(program.click(wizard, 60, 90));   // "Verknüpfung"
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    e2e::waitUntil([] { return false; }, 500);
    ASSERT_TRUE(program.type(QStringLiteral("Schnell")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+w")));
    e2e::waitUntil([] { return false; }, 500);
    const qsizetype beforeLink = program.windows().size();
    ASSERT_TRUE(program.keys(QStringLiteral("alt+f")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > beforeLink; }, 30000));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Neue Datenbank")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+s")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Neue Datenbank")));
    const QString link = e2e::findFile(program.home(), QStringLiteral("Schnell.qvp"));
    ASSERT_FALSE(link.isEmpty());

    // Both open through "Datenbank öffnen...": the new archive, then the link.
    for (const QString &file : {archive, link}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
        ASSERT_TRUE(program.keys(QStringLiteral("alt+t f")));
        const QString dialog = program.waitForActiveWindow(QStringLiteral("Datenbank öffnen"), 20000);
        ASSERT_FALSE(dialog.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
        ASSERT_TRUE(program.type(file));
        ASSERT_TRUE(program.keys(QStringLiteral("Return")));
        ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datenbank öffnen")));
        const bool isArchive = file == archive;
        ASSERT_TRUE(e2e::waitUntil([&] {
            for (const auto &w : program.windows())
                if (w.first == main)
                    return w.second.contains(QStringLiteral("Archiv 2.0/neu")) == isArchive;
            return false;
        }, 30000)) << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
        EXPECT_TRUE(program.settledScreenshot(
            e2e::screenshotFile(isArchive ? QStringLiteral("e2e_newdb_opened.png") : QStringLiteral("e2e_newdb_link_opened.png")), main));
    }
    EXPECT_TRUE(program.quit());
}
