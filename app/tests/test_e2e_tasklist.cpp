// The task list as a user meets it on a real X server: opened from the main
// window's view menu over three tasks of two documents, grouped through its
// own "&Ansicht" menu, a task's document opened through "&Dokument" (the
// desktop's program for PDF files is a recorder), the tasks of that document
// filtered, stay-on-top switched off; moved elsewhere, it comes back there
// with the next start. Pictures stay in screenshots/ (copied into
// documents/dialogs/forms/screenshots/ for the README).
#include "app/tests/e2e.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString taskListPicture(const char *name) { return e2e::screenshotFile(QStringLiteral("e2e_tasklist_%1.png").arg(QLatin1String(name))); }

QString taskListFileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Opens the task list through "&Ansicht" > "Aufgaben" of the main window.
QString openTaskList(e2e::ProgramUnderTest &program)
{
    program.keys(QStringLiteral("alt+a"));
    program.keys(QStringLiteral("Up Up Up Return"));
    return program.waitForActiveWindow(QStringLiteral("Aufgaben"));
}

} // namespace

TEST(EndToEnd, TaskListMenusOpenGroupFilterAndKeepTheirPlace)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(e2e::installRecordingOpener(program, {QStringLiteral("application/pdf")}));
    const QString opened = program.homeFile(QStringLiteral("opened.txt"));

    // The first start makes the databases; then the test's documents and tasks.
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty())
        << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit() || program.quit()) << qPrintable(program.output());
    const QString user = qEnvironmentVariable("USER", QStringLiteral("root"));
    {
        TDatabase doc;
        doc.DriverName = QStringLiteral("STANDARD");
        doc.Params = {QStringLiteral("PATH=") + program.homeFile(QStringLiteral(".local/share/Quarvo/Dokumente/"))};
        doc.Open();
        doc.execute(QStringLiteral("DELETE FROM DOCUMENT"));
        for (const auto &[id, name, file] : {std::tuple{101, "Angebot Müller", "Angebot.pdf"},
                                             std::tuple{102, "Rechnung Schulz", "Rechnung.pdf"}}) {
            ASSERT_TRUE(e2e::writeFile(program.homeFile(QLatin1String(file)), "%PDF-1.4\n"));
            doc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, APPLNAME, FILENAME, DOCTYPE) "
                                       "VALUES (:I, :U, :N, 'PDF-Dokument', :F, 'D')"),
                        {{QStringLiteral("I"), id},
                         {QStringLiteral("U"), QString::number(id)},
                         {QStringLiteral("N"), QString::fromUtf8(name)},
                         {QStringLiteral("F"), program.homeFile(QLatin1String(file))}});
        }
        // The first task belongs to the second document.
        const struct { int todo, doc; const char *type, *name, *priority; } tasks[] = {
            {1, 102, "Anruf", "Rechnung prüfen", "Hoch"},
            {2, 101, "Besuch", "Angebot nachfassen", "Mittel"},
            {3, 102, "Anruf", "Mahnung schreiben", "Niedrig"},
        };
        for (const auto &t : tasks)
            doc.execute(QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODOTYPE, TODONAME, PRIORITY, HINTDATE, PERIOD, "
                                       "USERNAME, CREATORNAME, PRIVAT) VALUES (:T, :D, :Y, :N, :P, :H, '30 Minuten', :U, :U, :V)"),
                        {{QStringLiteral("T"), t.todo},
                         {QStringLiteral("D"), t.doc},
                         {QStringLiteral("Y"), QString::fromUtf8(t.type)},
                         {QStringLiteral("N"), QString::fromUtf8(t.name)},
                         {QStringLiteral("P"), QString::fromUtf8(t.priority)},
                         {QStringLiteral("H"), QDateTime(QDate(2026, 3, t.todo + 9), QTime(9, 30))},
                         {QStringLiteral("U"), user},
                         {QStringLiteral("V"), false}});
    }

    ASSERT_TRUE(program.start());
    const QString main = program.waitForWindow(QStringLiteral("Quarvo"));
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Quarvo")); }, 20000));
    QString tasks = openTaskList(program);
    ASSERT_FALSE(tasks.isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(taskListPicture("window"), tasks));

    // "&Ansicht" of the task list's own menu bar, then "&Gruppieren".
    program.keys(QStringLiteral("alt+a"));
    EXPECT_TRUE(program.waitForPopup(true));
    EXPECT_TRUE(program.settledScreenshot(taskListPicture("menu_view")));
    program.keys(QStringLiteral("g"));
    EXPECT_TRUE(program.waitForPopup(false));
    EXPECT_TRUE(program.settledScreenshot(taskListPicture("grouppanel"), tasks));

    // "&Dokument" > "Dokument ö&ffnen" on the first task: its document is
    // found in the document list and opened with the desktop's program.
    program.keys(QStringLiteral("alt+d"));
    EXPECT_TRUE(program.waitForPopup(true));
    EXPECT_TRUE(program.settledScreenshot(taskListPicture("menu_document")));
    program.keys(QStringLiteral("f"));
    EXPECT_TRUE(e2e::waitUntil([&] { return !taskListFileText(opened).isEmpty(); }, 20000));
    EXPECT_EQ(taskListFileText(opened).trimmed(), program.homeFile(QStringLiteral("Rechnung.pdf")));

    // "Fil&ter" > "Aufgaben des Dokuments": the two tasks of that document.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), tasks});
    program.keys(QStringLiteral("alt+t"));
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.waitForPopup(false));
    EXPECT_TRUE(program.settledScreenshot(taskListPicture("filtered"), tasks));

    // "Immer im Vordergrund" off (the last entry of "&Ansicht"), the window
    // moved; both are kept.
    program.keys(QStringLiteral("alt+a"));
    EXPECT_TRUE(program.waitForPopup(true));
    program.keys(QStringLiteral("Up Return"));
    EXPECT_TRUE(program.waitForPopup(false));
    // Its window is made anew without the stay-on-top hint.
    e2e::waitUntil([] { return false; }, 500);
    tasks = program.waitForWindow(QStringLiteral("Aufgaben"));
    ASSERT_FALSE(tasks.isEmpty());
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), tasks, QStringLiteral("60"),
                                      QStringLiteral("80")});
    e2e::waitUntil([] { return false; }, 500);
    const QRect placed = x.windowGeometry(tasks);
    ASSERT_TRUE(program.quit() || program.quit()) << qPrintable(program.output());
    const QString settings = taskListFileText(e2e::findFile(program.home(), QStringLiteral("registry-user.ini")));
    for (const char *value : {"FormToDo.Left", "FormToDo.Top", "FormToDo.Width", "FormToDo.Height"})
        EXPECT_TRUE(settings.contains(QLatin1String(value))) << value;
    EXPECT_TRUE(settings.contains(QRegularExpression(QStringLiteral("FormTodoOnTop\"?=dword:0+\\b"))))
        << qPrintable(settings);
    EXPECT_TRUE(settings.contains(QStringLiteral("FormTodo.DBGridTodo")));

    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForWindow(QStringLiteral("Quarvo")).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("Quarvo")); }, 20000));
    tasks = openTaskList(program);
    ASSERT_FALSE(tasks.isEmpty()) << qPrintable(program.output());
    e2e::waitUntil([] { return false; }, 500);
    EXPECT_EQ(x.windowGeometry(tasks), placed);
    ASSERT_TRUE(program.quit() || program.quit()) << qPrintable(program.output());
}
