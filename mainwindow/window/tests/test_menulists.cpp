// The lists of the menu bar the window fills at run time: the fields of
// "Suche nach Feldern" with their one-field search, the saved queries of
// "Ab&fragen" read from sqlmnu.itm and "&Abfrage ausführen...", the recent
// documents of "&Erneut öffnen" and the user-defined commands of the type.
#include "mainwindowtest.h"
#include "answeredprompts.h"
#include "barmenutest.h"
#include "dbgrid/dbgrid.h"
#include "documents/handling/docexec.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/shortcut.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(text);
}

} // namespace

class MenuLists : public MainWindowTest
{
protected:
    TuxBarItem *item(const char *name) { return window().MainMenu(QLatin1String(name)); }
    QStringList lines(const char *name) { return MenuListLines(item(name)); }
    // A click on a line of the open menu.
    void click(const char *name, int line)
    {
        ASSERT_LT(line, lines(name).size());
        ClickMenuListLine(item(name), line);
    }
    QStringList linkCaptions(const char *menu) { return SubMenuCaptions(item(menu)); }
};

TEST_F(MenuLists, SearchingOneFieldFromTheSearchMenu)
{
    start();
    EXPECT_EQ(lines("MSearchOtherFields"), (QStringList{"Nummer...", "Projekt...", "Gruppe...", "Name...", "Status...",
                                                        "Besitzer...", "Letzte Ereignisse..."}));
    EXPECT_TRUE(BarItemEnabled(item("MSearchOtherFields")));
    const int name = lines("MSearchOtherFields").indexOf(QStringLiteral("Name..."));

    QStringList asked;
    QString answer;
    AnsweredPrompts answers;
    answers.inputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
        asked << caption + u'|' + prompt;
        value = answer;
        return !answer.isNull();
    };
    const struct { QString input; QList<int> found; QString title; } cases[] = {
        {QStringLiteral("kurz"), {3}, QStringLiteral("Tabelle: Suche nach Name=\"kurz\"")},
        {QStringLiteral("!kurz"), {1, 2, 4, 5}, QStringLiteral("Tabelle: Suche nach Name=\"!kurz\"")},
        {QStringLiteral("k*z"), {3}, QStringLiteral("Tabelle: Suche nach Name=\"k%z\"")},
        {QStringLiteral("O'Brien {Doc:Name} 100%"), {}, QStringLiteral("Tabelle: Suche nach Name")},
    };
    for (const auto &c : cases) {
        answer = c.input;
        click("MSearchOtherFields", name);
        EXPECT_EQ(docIds(), c.found) << qPrintable(c.input);
        EXPECT_TRUE(window().Status().TableCaption().startsWith(c.title + u':')) << qPrintable(window().Status().TableCaption());
        EXPECT_FALSE(window().Action(QStringLiteral("ActSearchAll"))->Checked());
        EXPECT_FALSE(window().Action(QStringLiteral("ActSearchCurrent"))->Checked());
    }
    EXPECT_EQ(asked.first(), QStringLiteral("Suche: Name|Geben Sie den gesuchten Wert für Name ein"));

    // Cancelled, blank, or no number in a number field: the last result stays.
    answer = QStringLiteral("kurz");
    click("MSearchOtherFields", name);
    const QStringList sql = dm().DokSQL.SQL;
    DialogAnswerer errors;
    for (const QString &input : {QString(), QStringLiteral("   ")}) {
        answer = input;
        click("MSearchOtherFields", name);
    }
    answer = QStringLiteral("abc");
    window().SearchOtherFields(QStringLiteral("DOCID"));
    EXPECT_EQ(dm().DokSQL.SQL, sql);
    EXPECT_EQ(docIds(), QList<int>{3});
    EXPECT_EQ(errors.texts(), QStringList{QStringLiteral("Datenfeld DOCID\nabc ist kein gültiger Zahlwert.")});

    // Without a document database there is nothing to search in.
    waitForIndex();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbClose")));
    EXPECT_EQ(lines("MSearchOtherFields"), QStringList{});
    EXPECT_FALSE(BarItemEnabled(item("MSearchOtherFields")));
}

TEST_F(MenuLists, SavedQueriesComeFromTheListFileAndRun)
{
    start();
    const QString sqlFolder = CommonFilesPath() + QStringLiteral("sql/");
    ASSERT_TRUE(QDir().mkpath(sqlFolder));
    writeFile(sqlFolder + QStringLiteral("zwei.sql"), "SELECT *\r\nFROM DOCUMENT\r\nWHERE DOCID IN (2, 3)\r\n\r\n");
    writeFile(sqlFolder + QStringLiteral("eigene.sql"), "SELECT * FROM {Self:DocTable}\n");
    writeFile(sqlFolder + QStringLiteral("kaputt.sql"), "SELEC * FROM NIRGENDS\n");
    writeFile(CommonFilesPath() + QStringLiteral("sqlmnu.itm"),
              ("; gespeicherte Abfragen\n\nZwei Dokumente | " + sqlFolder + "zwei.sql\n"
               "  Fehlt | " + sqlFolder + "fehlt.sql  \nEigene | " + sqlFolder + "eigene.sql\nKaputt | " + sqlFolder
               + "kaputt.sql\n").toUtf8());
    window().Commands().LoadSqlMenu();
    const QString run = window().Action(QStringLiteral("ActSearchSQLExecute"))->Caption();
    const QString setMenu = window().Action(QStringLiteral("ActSearchSQLSetMenu"))->Caption();
    EXPECT_EQ(linkCaptions("MSucheAbfrage"), (QStringList{run, setMenu, "— Zwei Dokumente", "Fehlt", "Eigene", "Kaputt"}));
    const auto query = [this](int i) { return SubMenuEntry(item("MSucheAbfrage"), i); };
    EXPECT_EQ(BarItemHint(query(2)), sqlFolder + QStringLiteral("zwei.sql"));
    EXPECT_EQ(BarItemShortCut(query(2)), TShortCut(scCtrl | '1'));
    EXPECT_EQ(BarItemShortCut(query(4)), TShortCut(scCtrl | '3'));

    ClickBarItem(query(2));
    EXPECT_EQ(docIds(), (QList<int>{2, 3}));
    EXPECT_TRUE(window().Status().TableCaption().startsWith(QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: Zwei Dokumente:")))
        << qPrintable(window().Status().TableCaption());
    // A saved query may use placeholders (it is no typed search text).
    ClickBarItem(query(4));
    EXPECT_EQ(docIds().size(), 5) << qPrintable(dm().DokSQL.SQL.join(u' '));
    {
        DialogAnswerer errors;
        ClickBarItem(query(3));
        EXPECT_EQ(errors.texts(), QStringList{QStringLiteral("Die SQL-Datei \"") + sqlFolder
                                                 + QStringLiteral("fehlt.sql\" ist nicht vorhanden.\n") + AdminCfg.ErrorMessage});
        EXPECT_EQ(docIds().size(), 5);
    }
    // A statement the database refuses: its message, and the documents shown before stay.
    {
        DialogAnswerer errors;
        ClickBarItem(query(5));
        EXPECT_EQ(errors.requests().size(), 1);
        EXPECT_EQ(docIds().size(), 5);
    }

    // "&Abfrage ausführen..." starts in the sql folder.
    QString folder;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
        if (!dialog)
            return int(mrCancel);
        folder = dialog->directory().absolutePath();
        dialog->selectFile(sqlFolder + QStringLiteral("zwei.sql"));
        return int(mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchSQLExecute")));
    EXPECT_EQ(folder + u'/', sqlFolder);
    EXPECT_EQ(docIds(), (QList<int>{2, 3}));
    EXPECT_TRUE(window().Status().TableCaption().startsWith(QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: ") + sqlFolder));

    // The stored menu layout of the next start keeps the saved queries' place.
    ASSERT_TRUE(stop());
    start();
    EXPECT_EQ(linkCaptions("MSucheAbfrage"), (QStringList{run, setMenu, "— Zwei Dokumente", "Fehlt", "Eigene", "Kaputt"}));
    EXPECT_TRUE(linkCaptions("MMainMenuDocument").contains(QStringLiteral("— benutzerdefinierte Befehle")));

    // Read again: the old entries go; without the file only the commands stay.
    writeFile(CommonFilesPath() + QStringLiteral("sqlmnu.itm"), ("Eine | " + sqlFolder + "zwei.sql\n").toUtf8());
    window().Commands().LoadSqlMenu();
    EXPECT_EQ(linkCaptions("MSucheAbfrage"), (QStringList{run, setMenu, "— Eine"}));
    QFile::remove(CommonFilesPath() + QStringLiteral("sqlmnu.itm"));
    window().Commands().LoadSqlMenu();
    EXPECT_EQ(linkCaptions("MSucheAbfrage"), (QStringList{run, setMenu}));
}

TEST_F(MenuLists, RecentDocumentsOpenAgainAndUserCommandsAreListed)
{
    start();
    TuxBarItem *reopen = window().MainMenu(QStringLiteral("MDocOpenLast"));
    ASSERT_TRUE(reopen);
    EXPECT_FALSE(BarItemEnabled(reopen));
    EXPECT_EQ(lines("MDocOpenLastItems"), QStringList{});

    selectDocs({3});

    window().Documents().UpdateCurrentDocInfo();
    const QString third = QString::number(3) + QStringLiteral(": ") + dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocOpen")));
    // Each open starts a program of its own: wait for it, so that the
    // programs note what they opened in the order they were started.
    ASSERT_EQ(openedAfter(1).size(), 1);
    selectDocs({1});
    window().Documents().UpdateCurrentDocInfo();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocOpen")));
    ASSERT_EQ(openedAfter(2).size(), 2);
    QApplication::processEvents();
    EXPECT_TRUE(BarItemEnabled(reopen));
    ASSERT_EQ(lines("MDocOpenLastItems").size(), 2);
    EXPECT_EQ(lines("MDocOpenLastItems").first(), third);

    // The document is opened again also when the search no longer shows it.
    AnsweredPrompts answers;
    answers.inputQuery = [](const QString &, const QString &, QString &value) {
        value = QStringLiteral("gibt es nicht");
        return true;
    };
    window().SearchOtherFields(QStringLiteral("NAME"));
    ASSERT_EQ(docIds(), QList<int>{});
    click("MDocOpenLastItems", 0);
    ASSERT_EQ(openedAfter(3).size(), 3) << qPrintable(m_dialogs->texts().join(u'\n'));
    EXPECT_EQ(opened().at(2), opened().at(0));
    EXPECT_THROW(window().MDocOpenLastItemsClick(QStringLiteral("keine Nummer: x")), EConvertError);

    // The user-defined commands of the current document's type.
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPLCMD (APPLNAME, COMMANDNAME, VISIBLE) VALUES "
                                             "('Internetseite', 'Anzeigen', 'T'), ('Internetseite', 'Versteckt', 'F'), "
                                             "('Internetseite', 'Prüfen', 'T')"));
    dm().ApplCmdTable.Refresh();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    selectDocs({4});
    window().Documents().UpdateCurrentDocInfo();
    EXPECT_EQ(lines("MDocOtherCmds"), (QStringList{"Anzeigen", "Prüfen"}));
    AdminCfg.Protocol = true;
    const auto protocolLines = [this] {
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE DOCID = 4"));
        return r.next() ? r.value(0).toInt() : -1;
    };
    const int before = protocolLines();
    click("MDocOtherCmds", 0);
    EXPECT_EQ(protocolLines(), before + 1);

    // A new database view starts without recent documents.
    waitForIndex();
    ASSERT_TRUE(window().ReopenDocumentDatabase());
    EXPECT_EQ(lines("MDocOpenLastItems"), QStringList{});
    EXPECT_FALSE(BarItemEnabled(reopen));
}
