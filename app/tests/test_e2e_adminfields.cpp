// A user-defined column of DOCUMENT through its whole life, as the
// administrator and a user meet it on a real X server with a fresh home:
// KUNDE added with 40 characters through the field dialog, placed in the
// record editor with the layout designer and filled in a record, shrunk to
// 20 characters through the data-loss warning, renamed and deleted. After
// each step the table is read back by sqlite3.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

void fieldsPause(int ms)
{
    e2e::waitUntil([] { return false; }, ms);
}

QString fieldsShot(const char *name)
{
    return e2e::screenshotFile(QStringLiteral("e2e_adminfields_%1.png").arg(QLatin1String(name)));
}

} // namespace

TEST(EndToEnd, AColumnIsAddedFilledShrunkRenamedAndDeleted)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const auto column = [&](const QString &name) {
        return e2e::sqlite(database, QStringLiteral("SELECT type FROM pragma_table_info('DOCUMENT') WHERE name = '%1'").arg(name));
    };
    // The main window with the keyboard (given to it again when a closed
    // window left the focus nowhere).
    const auto backToMain = [&] { return !program.waitForMainWindow(false, 20000).isEmpty(); };

    // Administrator (no password set: the hint box).
    ASSERT_TRUE(program.logInAsAdministrator()) << qPrintable(program.activeWindowTitle());

    // ---- Added: KUNDE, a text of 40 characters with the caption "Kunde".
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d f")));
    QString fields = program.waitForActiveWindow(QStringLiteral("Datenbankfelder definieren"), 20000);
    ASSERT_FALSE(fields.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+n")));
    fieldsPause(500);
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(program.type(QStringLiteral("KUNDE")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+g ctrl+a")));
    ASSERT_TRUE(program.type(QStringLiteral("40")));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("new"), fields));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a")));   // "&Ansicht"
    fieldsPause(300);
    ASSERT_TRUE(program.keys(QStringLiteral("alt+b")));   // "&Bezeichnung"
    ASSERT_TRUE(program.type(QStringLiteral("Kunde")));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("new_caption"), fields));
    // "&Übernehmen" shares its letter with "&Überblick": clicked.
    ASSERT_TRUE(program.click(fields, 668, 77));
    ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("add_question")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+j")));
    ASSERT_TRUE(e2e::waitUntil([&] { return column(QStringLiteral("KUNDE")).contains(QStringLiteral("40")); }, 30000))
        << qPrintable(e2e::sqlite(database, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('DOCUMENT')")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("added"), fields));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datenbankfelder definieren")));

    // ---- Placed in the record editor: Ansicht, Anpassen, Layout entwerfen,
    // "Eigenschaften - Hauptfenster"; the designer's "&Datenfeld" put beside
    // the document type, KUNDE chosen as its field, OK.
    ASSERT_TRUE(backToMain());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a a e Down Return")));
    const QString designer = program.waitForWindow(QStringLiteral("Layout-Designer"), 20000);
    ASSERT_FALSE(designer.isEmpty()) << qPrintable(program.output());
    const QString layoutEditor = program.waitForWindow(QStringLiteral("Layout bearbeiten"), 20000);
    ASSERT_FALSE(layoutEditor.isEmpty());
    ASSERT_TRUE(x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), designer}));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+d")));
    fieldsPause(400);
    ASSERT_TRUE(program.click(layoutEditor, 350, 24));
    fieldsPause(400);
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("designer_placed"), layoutEditor));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("designer_window"), designer));
    ASSERT_TRUE(program.click(designer, 270, 162));   // "Datenfeld"
    EXPECT_TRUE(program.waitForPopup(true));
    ASSERT_TRUE(program.type(QStringLiteral("KUNDE")));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    EXPECT_TRUE(program.waitForPopup(false));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("designer_field")));
    ASSERT_TRUE(program.click(designer, 18, 38));   // "OK"
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Layout-Designer")));

    // ---- Filled: Ctrl+D on the current document, the new box typed in, OK.
    ASSERT_TRUE(backToMain());
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+d")));
    const QString edit = program.waitForActiveWindow(QStringLiteral("Bearbeite Datensatz"));
    ASSERT_FALSE(edit.isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.click(edit, 420, 33));
    ASSERT_TRUE(program.type(QStringLiteral("Müller-Maschinenbau-GmbH-Nord")));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("record"), edit));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+o")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Bearbeite Datensatz")));
    const auto filled = [&] {
        return e2e::sqlite(database, QStringLiteral("SELECT group_concat(KUNDE, '|') FROM DOCUMENT WHERE KUNDE <> ''"));
    };
    EXPECT_EQ(filled(), QStringLiteral("Müller-Maschinenbau-GmbH-Nord"));

    // ---- Shrunk to 20 characters: the data-loss warning, then the change.
    ASSERT_TRUE(backToMain());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t d f")));
    fields = program.waitForActiveWindow(QStringLiteral("Datenbankfelder definieren"), 20000);
    ASSERT_FALSE(fields.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+d End")));   // the list, its last column
    fieldsPause(300);
    ASSERT_TRUE(program.keys(QStringLiteral("alt+f")));
    fieldsPause(300);
    ASSERT_TRUE(program.keys(QStringLiteral("alt+g ctrl+a")));
    ASSERT_TRUE(program.type(QStringLiteral("20")));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("shrink"), fields));
    ASSERT_TRUE(program.click(fields, 668, 77));
    ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("data_loss_warning")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+j")));
    fieldsPause(1000);
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("change_question")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+j")));
    ASSERT_TRUE(e2e::waitUntil([&] { return column(QStringLiteral("KUNDE")).contains(QStringLiteral("20")); }, 30000))
        << qPrintable(column(QStringLiteral("KUNDE")));
    EXPECT_EQ(filled(), QStringLiteral("Müller-Maschinenbau-"));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("shrunk"), fields));

    // ---- Renamed to KUNDENNAME (the warning about layouts and macros).
    ASSERT_TRUE(program.keys(QStringLiteral("alt+f")));
    fieldsPause(300);
    ASSERT_TRUE(program.click(fields, 490, 57));   // "&Name", whose letter "&Neu..." shares
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(program.type(QStringLiteral("KUNDENNAME")));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("rename"), fields));
    ASSERT_TRUE(program.click(fields, 668, 77));
    ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("rename_warning")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+j")));
    ASSERT_TRUE(e2e::waitUntil([&] { return !column(QStringLiteral("KUNDENNAME")).isEmpty(); }, 30000))
        << qPrintable(e2e::sqlite(database, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('DOCUMENT')")));
    EXPECT_TRUE(column(QStringLiteral("KUNDENNAME")).contains(QStringLiteral("20"))) << qPrintable(column(QStringLiteral("KUNDENNAME")));
    EXPECT_EQ(column(QStringLiteral("KUNDE")), QString());
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("SELECT group_concat(KUNDENNAME, '|') FROM DOCUMENT WHERE KUNDENNAME <> ''")),
              QStringLiteral("Müller-Maschinenbau-"));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("renamed"), fields));

    // ---- Deleted ("&Löschen...", the warning that its data go).
    ASSERT_TRUE(program.keys(QStringLiteral("alt+l")));
    ASSERT_TRUE(e2e::waitUntil([&] { return !program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("delete_warning")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+j")));
    ASSERT_TRUE(e2e::waitUntil([&] { return column(QStringLiteral("KUNDENNAME")).isEmpty(); }, 30000));
    EXPECT_EQ(column(QStringLiteral("KUNDE")), QString());
    EXPECT_EQ(e2e::sqlite(database, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Datenbankfelder")); }, 20000));
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("deleted"), fields));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Datenbankfelder definieren")));
    fieldsPause(1500);
    EXPECT_TRUE(program.settledScreenshot(fieldsShot("closed")));
    ASSERT_TRUE(backToMain()) << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
