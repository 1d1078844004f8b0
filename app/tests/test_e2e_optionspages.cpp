// Every page of "Ad&min Einstellungen..." changed by keys on a real X server,
// as an administrator does it on a database opened through an access file:
// OK; admin.ini, the access file and the machine's settings store read back
// by Python's configparser, the user list on disk; the running window follows
// (the navigator's first entry, the full-text box, the grid's reading mode),
// a file put into the newly watched folder becomes a document with the
// field values and the folder of the pages while a filtered one and one in
// an unticked folder stay; a second start opens the same database with the
// same settings and watches the same folder.
#include "tests/configparser.h"
#include "app/tests/e2e.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QByteArray pagesFileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first row of the grid is selected: the top of the first line right of
// the navigator with at least 300 pixels of the selection colour (the
// column lines part them), and where they begin.
QPoint firstSelectedRow(const QImage &window)
{
    for (int y = 60; y < window.height(); ++y) {
        int count = 0, first = -1;
        for (int x = 140; x < window.width(); ++x) {
            const QColor c = window.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 120) {
                ++count;
                if (first < 0)
                    first = x;
            }
        }
        if (count >= 300)
            return QPoint(first, y);
    }
    return QPoint(-1, -1);
}

// The white fields of the search panel between the menus and the grid, as
// bands of rows with a white run at least 200 pixels long: their tops.
QList<int> searchFieldTops(const QImage &window, int gridTop)
{
    QList<int> tops;
    bool inBand = false;
    for (int y = 60; y < gridTop - 30; ++y) {
        int run = 0, longest = 0;
        for (int x = 140; x < window.width(); ++x) {
            run = window.pixel(x, y) == qRgb(255, 255, 255) ? run + 1 : 0;
            longest = qMax(longest, run);
        }
        const bool white = longest >= 200;
        if (white && !inBand)
            tops << y;
        inBand = white;
    }
    return tops;
}

// Dark pixels in the top 40 rows of a popup menu inside its frame: its
// first entries ("Aufsteigend sortieren", "Absteigend sortieren") when they
// are enabled.
int darkTopOfMenu(const QImage &menu)
{
    int dark = 0;
    for (int y = 3; y < qMin(40, menu.height()); ++y)
        for (int x = 3; x < menu.width() - 3; ++x)
            dark += qGray(menu.pixel(x, y)) < 90 ? 1 : 0;
    return dark;
}

// The first line of the project navigator: the top of the white tree below
// its caption, left of the search panel.
QImage navigatorFirstEntry(const QImage &window)
{
    for (int y = 100; y < window.height() - 20; ++y)
        if (window.pixel(60, y) == qRgb(255, 255, 255) && window.pixel(60, y - 1) != qRgb(255, 255, 255))
            return window.copy(4, y, 126, 18);
    return {};
}

class OptionsPagesRun
{
public:
    OptionsPagesRun(e2e::XSession &x, e2e::ProgramUnderTest &program) : m_x(x), m_program(program) {}

    bool xdotool(const QStringList &arguments) { return m_x.run(QStringLiteral("xdotool"), arguments); }

    // A page by its place in the category tree: a click on the tree's empty
    // part gives it the keyboard, Home and Down go to the node.
    bool page(int index)
    {
        if (!m_program.click(m_dialog, 80, 380))
            return false;
        QStringList keys{QStringLiteral("Home")};
        for (int i = 0; i < index; ++i)
            keys << QStringLiteral("Down");
        return m_program.keys(keys.join(u' ')) && pause(400);
    }
    bool pause(int ms)
    {
        e2e::waitUntil([] { return false; }, ms);
        return true;
    }
    bool shot(const QString &name, const QString &window = {})
    {
        return m_program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_optionspages_%1.png").arg(name)),
                                           window.isEmpty() ? m_dialog : window);
    }
    QImage image(const QString &name) const
    {
        return QImage(e2e::screenshotFile(QStringLiteral("e2e_optionspages_%1.png").arg(name)));
    }
    bool openDialog()
    {
        if (!m_program.keys(QStringLiteral("alt+a o m")))
            return false;
        m_dialog = m_program.waitForActiveWindow(QStringLiteral("Administrator-Einstellungen"), 20000);
        return !m_dialog.isEmpty();
    }
    // The grid header's menu (a right click above the first row): its picture.
    QImage headerMenu(const QString &main, const QString &name)
    {
        shot(name + QStringLiteral("_window"), main);
        const QPoint row = firstSelectedRow(image(name + QStringLiteral("_window")));
        // A tool tip is a window without a title as well: the menu is the new one.
        const auto untitled = [&] {
            QStringList ids;
            for (const auto &w : m_program.windows())
                if (w.second.isEmpty())
                    ids << w.first;
            return ids;
        };
        const QStringList others = untitled();
        QString menu;
        if (row.x() < 0 || !m_program.click(main, row.x() + 280, row.y() - 9, 3))
            return {};
        e2e::waitUntil([&] {
            for (const QString &id : untitled())
                if (!others.contains(id))
                    menu = id;
            return !menu.isEmpty();
        }, 10000);
        if (menu.isEmpty() || !shot(name, menu))
            return {};
        m_program.keys(QStringLiteral("Escape"));
        m_program.waitForPopup(false);
        return image(name);
    }

    QString m_dialog;

private:
    e2e::XSession &m_x;
    e2e::ProgramUnderTest &m_program;
};

} // namespace

TEST(EndToEnd, EveryOptionsPageIsChangedAndTheWindowFollows)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    OptionsPagesRun run(x, program);
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());

    // The databases of the first start, opened through an access file.
    const QString home = program.home();
    const QString data = home + QStringLiteral("/.local/share/Quarvo/");
    const QString document = data + QStringLiteral("Dokumente/DOCUMENT.DB");
    ASSERT_TRUE(QFile::exists(document));
    const QString access = home + QStringLiteral("/Archiv.qvp");
    QByteArray accessText;
    for (const auto &[section, folder] : {std::pair{"ApplDB", "Anwendung"}, std::pair{"DocDB", "Dokumente"}})
        accessText += QByteArray("[") + section + "]\nCaption=Testarchiv\nDriverName=STANDARD\nPath=" + data.toUtf8()
                      + folder + "/\n[" + section + "_Params]\nPATH=" + data.toUtf8() + folder + "/\n";
    accessText += "[FullTextIndex]\nCreateMode=1\n";
    ASSERT_TRUE(e2e::writeFile(access, accessText));
    for (const char *folder : {"/Eingang/Rechnungen", "/Eingang/Privat"})
        ASSERT_TRUE(QDir().mkpath(home + QLatin1String(folder)));

    ASSERT_TRUE(program.start({access}));
    QString main = program.waitForMainWindow(false);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.activeWindowTitle().endsWith(QStringLiteral(" an Testarchiv"))) << qPrintable(program.activeWindowTitle());
    // The window as the settings of a fresh installation have it.
    const QImage menuBefore = run.headerMenu(main, QStringLiteral("header_menu_before"));
    ASSERT_FALSE(menuBefore.isNull()) << "no header menu";
    ASSERT_TRUE(run.shot(QStringLiteral("main_before"), main));
    const QImage before = run.image(QStringLiteral("main_before"));
    const int gridTop = firstSelectedRow(before).y();
    const QList<int> fieldsBefore = searchFieldTops(before, gridTop);

    // Administrator without a password: the hint box, then the dialog.
    const qsizetype windows = program.windows().size();
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o a")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > windows; }, 20000)) << "no hint box";
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("(Admin)")); }, 20000));
    ASSERT_TRUE(run.openDialog()) << qPrintable(program.output());

    // Datenbank: open the last databases at the start, log document editing.
    ASSERT_TRUE(run.page(0));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab space Tab space")));
    EXPECT_TRUE(run.shot(QStringLiteral("Datenbank")));
    // Optimieren: no document count, projects pre-selected without "all
    // projects", the grid reads the documents as needed.
    ASSERT_TRUE(run.page(1));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Tab Tab space Tab space Tab space Tab Tab space")));
    EXPECT_TRUE(run.shot(QStringLiteral("Optimieren")));
    // Volltextindex: "kein Index".
    ASSERT_TRUE(run.page(2));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Up")));
    EXPECT_TRUE(run.shot(QStringLiteral("Volltextindex")));
    // Dokument: a document folder of its own.
    const QString store = home + QStringLiteral("/Ablage/");
    ASSERT_TRUE(run.page(3));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab ctrl+a")));
    ASSERT_TRUE(program.type(store));
    EXPECT_TRUE(run.shot(QStringLiteral("Dokument")));
    // Überwachen: the folder "Eingang", files copied into the document folder.
    const QString watched = home + QStringLiteral("/Eingang/");
    ASSERT_TRUE(run.page(4));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab space Tab Down Tab ctrl+a")));
    ASSERT_TRUE(program.type(watched));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Tab Home")));
    EXPECT_TRUE(run.shot(QStringLiteral("Ueberwachen")));
    // Filter: drafts stay where they are.
    ASSERT_TRUE(run.page(5));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab ctrl+End Return")));
    ASSERT_TRUE(program.type(QStringLiteral("*entwurf*")));
    EXPECT_TRUE(run.shot(QStringLiteral("Filter")));
    // Erweitert: of the sub-folders only "Rechnungen" (the second, after "Privat").
    ASSERT_TRUE(run.page(6));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Tab Down Down space")));
    EXPECT_TRUE(run.shot(QStringLiteral("Erweitert")));
    // Importieren: no property dialog for new documents.
    ASSERT_TRUE(run.page(7));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab space")));
    EXPECT_TRUE(run.shot(QStringLiteral("Importieren")));
    // Feldwerte: LASTREMARK (the eleventh field) gets "Eingangspost" in the
    // value column (End); F2 opens the editor, the first Return closes the
    // value list that typing opened, the second takes the value.
    ASSERT_TRUE(run.page(8));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab End Down Down Down Down Down Down Down Down Down Down F2")));
    ASSERT_TRUE(program.type(QStringLiteral("Eingangspost")));
    ASSERT_TRUE(run.pause(300) && program.keys(QStringLiteral("Return")) && run.pause(300));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    EXPECT_TRUE(run.shot(QStringLiteral("Feldwerte")));
    ASSERT_FALSE(program.waitForWindow(QStringLiteral("Administrator-Einstellungen"), 0).isEmpty())
        << "Return in the grid's editor must not close the dialog";
    // EMail: the sender into the first field offered.
    ASSERT_TRUE(run.page(9));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Down")));
    EXPECT_TRUE(run.shot(QStringLiteral("EMail")));
    // Benutzer: "anna" registered below the user of the installation.
    ASSERT_TRUE(run.page(10));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Tab ctrl+End")));
    ASSERT_TRUE(program.type(QStringLiteral("anna")));
    EXPECT_TRUE(run.shot(QStringLiteral("Benutzer")));
    // Administrator: SQL queries locked, an error text.
    ASSERT_TRUE(run.page(11));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab Tab Tab Tab Tab Tab space Tab Tab Tab")));
    ASSERT_TRUE(program.type(QStringLiteral("Bitte den Administrator anrufen")));
    EXPECT_TRUE(run.shot(QStringLiteral("Administrator")));
    // Ctrl+Q twice: one developer page, its list of the window's commands.
    ASSERT_TRUE(program.click(run.m_dialog, 80, 380));
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+q ctrl+q End")));
    ASSERT_TRUE(run.pause(400));
    EXPECT_TRUE(run.shot(QStringLiteral("Entwickler")));

    ASSERT_TRUE(program.keys(QStringLiteral("alt+o")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Administrator-Einstellungen"))) << qPrintable(program.output());

    // The files as other programs read them.
    const QString adminIni = data + QStringLiteral("Gemeinsam/admin.ini");
    const QStringList admin = configParserValues(adminIni);
    for (const QString &line : {QStringLiteral("DataBase/Protocol=1"), QStringLiteral("DataBase/ShowDocCount=0"),
                                QStringLiteral("Optimize/PrjPreselect=1"), QStringLiteral("Optimize/AllowAllProjects=0"),
                                QStringLiteral("DataBase/LoadAllRecords=0"), QStringLiteral("FullTextIndex/CreateMode=0"),
                                QStringLiteral("Document/DefaultFilePath=") + store,
                                QStringLiteral("DirWatch/Watch=1"), QStringLiteral("DirWatch/PathPersonal=0"),
                                QStringLiteral("DirWatch/Path=") + watched, QStringLiteral("DirWatch/FileOperation=0"),
                                QStringLiteral("DirWatch/WatchSubTrees=1"),
                                QStringLiteral("DirWatchDirList/0=") + watched + QStringLiteral("Rechnungen/"),
                                QStringLiteral("Import/ShowPropDlg=0"),
                                QStringLiteral("ImportDefaultFields/LASTREMARK=Eingangspost"),
                                QStringLiteral("eMail/FieldFrom=NUMBER"), QStringLiteral("Secure/HideSQL=1"),
                                QStringLiteral("Admin/ErrorMessage=Bitte den Administrator anrufen")})
        EXPECT_TRUE(admin.contains(line)) << qPrintable(line) << "\n" << qPrintable(admin.join(u'\n'));
    EXPECT_EQ(admin.filter(QStringLiteral("DirWatchFilter/")).filter(QStringLiteral("=*entwurf*")).size(), 1)
        << qPrintable(admin.join(u'\n'));
    const QStringList accessValues = configParserValues(access);
    EXPECT_TRUE(accessValues.contains(QStringLiteral("FullTextIndex/CreateMode=0"))) << qPrintable(accessValues.join(u'\n'));
    EXPECT_TRUE(accessValues.contains(QStringLiteral("DocDB/Caption=Testarchiv"))) << qPrintable(accessValues.join(u'\n'));
    const QStringList machine = configParserValues(home + QStringLiteral("/.config/Quarvo/registry-machine.ini"));
    EXPECT_TRUE(machine.contains(QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\Settings/OpenLastDB=dword:1")))
        << qPrintable(machine.join(u'\n'));
    const QStringList users = QString::fromUtf8(pagesFileBytes(data + QStringLiteral("Gemeinsam/users.itm")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(users.contains(QStringLiteral("anna"))) << qPrintable(users.join(u'|'));

    // The window follows: "[ohne Projekt]" first in the navigator, no
    // full-text box, sorting refused in the header's menu.
    ASSERT_TRUE(run.shot(QStringLiteral("main_after"), main));
    const QImage after = run.image(QStringLiteral("main_after"));
    const QList<int> fieldsAfter = searchFieldTops(after, gridTop);
    // The fields below it move up into its place: one white field fewer.
    EXPECT_EQ(fieldsAfter.size(), fieldsBefore.size() - 1) << "the full-text box is gone";
    EXPECT_NE(navigatorFirstEntry(after), navigatorFirstEntry(before)) << "the navigator's first entry";
    const QImage menuAfter = run.headerMenu(main, QStringLiteral("header_menu_after"));
    EXPECT_GT(darkTopOfMenu(menuBefore), 100);
    EXPECT_LT(darkTopOfMenu(menuAfter), 10) << "the sort entries are disabled while the grid reads as needed";

    // Files in the watched folder: a new invoice, a draft (filtered) and a
    // letter in the unticked folder.
    const QByteArray invoice("%PDF-1.4\n% Rechnung 4711\n%%EOF\n");
    ASSERT_TRUE(e2e::writeFile(watched + QStringLiteral("Privat/Brief.pdf"), "%PDF-1.4\n% Brief\n"));
    ASSERT_TRUE(e2e::writeFile(watched + QStringLiteral("Rechnungen/Rechnung-Entwurf.pdf"), "%PDF-1.4\n% Entwurf\n"));
    ASSERT_TRUE(e2e::writeFile(watched + QStringLiteral("Rechnungen/Rechnung-4711.pdf"), invoice));
    const QString query = QStringLiteral("SELECT NUMBER = CAST(DOCID AS TEXT), PROJECT, LASTREMARK, FILENAME FROM DOCUMENT "
                                         "WHERE NAME = 'Rechnung-4711'");
    ASSERT_TRUE(e2e::waitUntil([&] { return !e2e::sqlite(document, query).isEmpty(); }, 30000)) << qPrintable(program.output());
    EXPECT_EQ(e2e::sqlite(document, query),
              QStringLiteral("1|Rechnungen|Eingangspost|") + store + QStringLiteral("Rechnung-4711.pdf"));
    EXPECT_EQ(pagesFileBytes(store + QStringLiteral("Rechnung-4711.pdf")), invoice);
    EXPECT_TRUE(QFile::exists(watched + QStringLiteral("Rechnungen/Rechnung-4711.pdf"))) << "copied, not moved";
    run.pause(2000);
    EXPECT_EQ(e2e::sqlite(document, QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringLiteral("6"))
        << qPrintable(e2e::sqlite(document, QStringLiteral("SELECT NAME FROM DOCUMENT")));
    EXPECT_TRUE(run.shot(QStringLiteral("main_imported"), main));
    const QByteArray adminBytes = pagesFileBytes(adminIni);
    ASSERT_TRUE(program.quit()) << qPrintable(program.output());

    // The second start opens the access file again and has the same settings.
    ASSERT_TRUE(program.start());
    main = program.waitForMainWindow(false);
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.activeWindowTitle().endsWith(QStringLiteral(" an Testarchiv"))) << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(run.shot(QStringLiteral("main_second_start"), main));
    const QImage second = run.image(QStringLiteral("main_second_start"));
    EXPECT_EQ(searchFieldTops(second, gridTop), fieldsAfter);
    EXPECT_NE(navigatorFirstEntry(second), navigatorFirstEntry(before)) << "the navigator's first entry";
    EXPECT_LT(darkTopOfMenu(run.headerMenu(main, QStringLiteral("header_menu_second_start"))), 10);
    ASSERT_TRUE(e2e::writeFile(watched + QStringLiteral("Rechnungen/Rechnung-4712.pdf"), "%PDF-1.4\n% Rechnung 4712\n"));
    EXPECT_TRUE(e2e::waitUntil([&] {
        return !e2e::sqlite(document, QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE NAME = 'Rechnung-4712'")).isEmpty();
    }, 30000)) << qPrintable(program.output());
    // The dialog shows what was stored; Abbrechen leaves admin.ini as it is.
    const qsizetype windowsNow = program.windows().size();
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o a")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > windowsNow; }, 20000)) << "no hint box";
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("(Admin)")); }, 20000));
    ASSERT_TRUE(run.openDialog());
    ASSERT_TRUE(run.page(1));
    EXPECT_TRUE(run.shot(QStringLiteral("Optimieren_second_start")));
    ASSERT_TRUE(run.page(6));
    EXPECT_TRUE(run.shot(QStringLiteral("Erweitert_second_start")));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Administrator-Einstellungen")));
    EXPECT_EQ(pagesFileBytes(adminIni), adminBytes);
    EXPECT_TRUE(program.quit()) << qPrintable(program.output());
    EXPECT_EQ(program.exitCode(), 0);
}
