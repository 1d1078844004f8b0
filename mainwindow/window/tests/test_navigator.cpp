// Editing the project navigator's entries (the choice list of PROJECT), its
// pop-up menu, and the database list that opens the shared access files.
#include "mainwindowtest.h"
#include "answeredprompts.h"
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/common/treecomb.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"
#include "platform/runtime/inifile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/widgets/action.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>

namespace {

QStringList treeLines(TQvTreeView &nav)
{
    QStringList lines;
    for (int i = 0; QTreeWidgetItem *node = TreeNodeAt(nav, i); ++i)
        lines << TreeNodePath(node, QStringLiteral("\\"));
    return lines;
}

QTreeWidgetItem *nodeOf(TQvTreeView &nav, const QString &line)
{
    for (int i = 0; QTreeWidgetItem *node = TreeNodeAt(nav, i); ++i)
        if (TreeNodePath(node, QStringLiteral("\\")) == line)
            return node;
    return nullptr;
}

} // namespace

class Navigator : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        waitForIndex();   // the database is reopened after each edit
    }
    QStringList projectFile()
    {
        QFile f(dataFolder() + QStringLiteral("Dokumente/PROJECT.itm"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return DecodeText(f.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    }
    TQvTreeView &nav() { return *window().ProjectNavigator(); }
    // Selects the node of line and answers the input box with text.
    void select(const QString &line)
    {
        QTreeWidgetItem *node = line.isEmpty() ? nav().topLevelItem(0) : nodeOf(nav(), line);
        ASSERT_TRUE(node) << line.toStdString();
        QSignalBlocker block(&nav());   // no live search meanwhile
        nav().setCurrentItem(node);
    }
    void type(const QString &text, QString *prefilled = nullptr)
    {
        m_answers.inputQuery = [text, prefilled](const QString &, const QString &, QString &value) {
            if (prefilled)
                *prefilled = value;
            value = text;
            return true;
        };
    }
    AnsweredPrompts m_answers;
};

TEST_F(Navigator, EntriesAreAddedChangedAndDeletedInTheChoiceList)
{
    const QStringList samples{"Beispiele", "Beispiele\\Im Internet", "Quarvo", "Quarvo\\Handbuch", "Quarvo\\Information"};
    ASSERT_EQ(projectFile(), samples);

    // A backslash is refused and nothing changes.
    select(QString());
    type(QStringLiteral("A\\B"));
    {
        DialogAnswerer dialogs({mrOk});
        window().Navigator().PrjNavNewItem();
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text, "Ungültiges Zeichen \"\\\" in Eingabe.");
    }
    EXPECT_EQ(projectFile(), samples);

    // A new top-level entry beside the first node, a sub-entry, a new sibling of a sub-entry.
    type(QStringLiteral("Zeta"));
    window().Navigator().PrjNavNewItem();
    EXPECT_TRUE(projectFile().contains("Zeta"));
    EXPECT_EQ(nav().topLevelItem(0)->text(0), "[alle Projekte]") << "the first node is not written and comes back";
    EXPECT_TRUE(dm().DokSQL.Active());
    QString selected;
    EXPECT_TRUE(nav().GetSelectedOriItem(selected));
    EXPECT_EQ(selected, "Zeta") << "the new entry is selected after reopening";
    window().Search().SearchFieldChange(&nav());   // as a click on it tells the search panel
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    EXPECT_EQ(docIds(), QList<int>{}) << "no document has that project";
    select(QStringLiteral("Zeta"));
    type(QStringLiteral("Teil 1"));
    window().Navigator().PrjNavNewSubItem();
    select(QStringLiteral("Zeta\\Teil 1"));
    type(QStringLiteral("Teil 2"));
    window().Navigator().PrjNavNewItem();
    EXPECT_TRUE(projectFile().contains("Zeta\\Teil 1"));
    EXPECT_TRUE(projectFile().contains("Zeta\\Teil 2"));

    // Changing a parent changes the lines of its sub-entries.
    select(QStringLiteral("Zeta"));
    QString prefilled;
    type(QStringLiteral("Omega"), &prefilled);
    window().Navigator().PrjNavEditItem();
    EXPECT_EQ(prefilled, "Zeta");
    EXPECT_FALSE(projectFile().contains("Zeta"));
    EXPECT_TRUE(projectFile().contains("Omega\\Teil 1"));
    nav().expandAll();
    EXPECT_TRUE(treeLines(nav()).contains("Omega\\Teil 2"));

    // Deleting asks; No keeps, Yes removes the entry with its sub-entries.
    for (int answer : {mrNo, mrYes}) {
        select(QStringLiteral("Omega"));
        DialogAnswerer dialogs({answer});
        window().Navigator().PrjNavDelItem();
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text, "Soll der markierte Eintrag \"Omega\" gelöscht werden?");
        EXPECT_EQ(projectFile().contains("Omega\\Teil 1"), answer == mrNo);
    }
    EXPECT_EQ(projectFile(), samples);
    EXPECT_TRUE(nav().GetSelectedOriItem(selected));
    EXPECT_EQ(selected, "") << "the deleted entry's parent, the first node, is selected";
    window().Search().SearchFieldChange(&nav());
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    EXPECT_EQ(docIds(), (QList<int>{1, 2, 3, 4, 5})) << "the reopened database shows all documents";
}

TEST_F(Navigator, TheMenuNeverOffersToChangeTheFirstNode)
{
    // Made when first asked for, not at the start (a menu made then is laid
    // out when the window is first painted), and then kept.
    EXPECT_FALSE(window().findChild<QMenu *>(QStringLiteral("PopupPrjNav")));
    QMenu *menu = window().Navigator().NavigatorMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(window().Navigator().NavigatorMenu(), menu);
    EXPECT_EQ(window().findChildren<QMenu *>(QStringLiteral("PopupPrjNav")).size(), 1);
    auto item = [menu](const char *name) { return menu->findChild<QAction *>(QLatin1String(name)); };
    const char *projectOnly[] = {"MPrjNavNewSubItem", "MPrjNavEditItem", "MPrjNavDelItem"};
    for (const QString &line : {QString(), QStringLiteral("Quarvo")}) {
        select(line);
        window().Navigator().PreparePrjNavMenu();
        ASSERT_TRUE(item("MPrjNavNewItem"));
        EXPECT_TRUE(item("MPrjNavNewItem")->isEnabled());
        for (const char *name : projectOnly) {
            ASSERT_TRUE(item(name)) << name;
            EXPECT_EQ(item(name)->isEnabled(), !line.isEmpty()) << name << " on " << line.toStdString();
        }
    }
    menu->adjustSize();
    QDir().mkpath(QStringLiteral("screenshots"));
    menu->grab().save(QStringLiteral("screenshots/navigator_menu.png"));
    // Unchanged through the functions too: the first node stays what it is.
    select(QString());
    type(QStringLiteral("Neu"));
    window().Navigator().PrjNavEditItem();
    window().Navigator().PrjNavNewSubItem();
    window().Navigator().PrjNavDelItem();
    EXPECT_EQ(nav().topLevelItem(0)->text(0), "[alle Projekte]");
    EXPECT_FALSE(nodeOf(nav(), QStringLiteral("[alle Projekte]\\Neu")));

    // The administrator's lock hides the entries; administrators see them all the same.
    QAction *projects = menu->findChild<QAction *>(QStringLiteral("MPrjNavChoicelist"));
    ASSERT_TRUE(projects);
    AdminCfg.HideItemList = true;
    window().Navigator().PreparePrjNavMenu();
    EXPECT_FALSE(projects->isVisible());
    IsAdmin = true;
    window().Navigator().PreparePrjNavMenu();
    EXPECT_TRUE(projects->isVisible());
    IsAdmin = false;
    AdminCfg.HideItemList = false;
}

// What the user left of the navigator comes back at the next start: the
// selected project in view, the panel's width and whether it is shown; the
// nodes the user opened or closed stay so when an edit rebuilds the tree.
TEST_F(Navigator, ASecondStartShowsTheNavigatorAsTheFirstLeftIt)
{
    const auto open = [this](const char *line) {
        QTreeWidgetItem *node = nodeOf(nav(), QLatin1String(line));
        return node && node->isExpanded();
    };
    EXPECT_TRUE(open("Beispiele")) << "a new user's first start opens every node";
    EXPECT_TRUE(open("Quarvo"));
    select(QStringLiteral("Quarvo"));
    QWidget *panel = nav().parentWidget();
    auto *splitter = qobject_cast<QSplitter *>(panel->parentWidget());
    ASSERT_TRUE(splitter);
    splitter->setSizes({220, splitter->width() - 220});
    ASSERT_EQ(panel->width(), 220);
    ASSERT_TRUE(stop());

    start();
    QString line;
    EXPECT_TRUE(nav().GetSelectedOriItem(line));
    EXPECT_EQ(line, QStringLiteral("Quarvo"));
    EXPECT_FALSE(nav().visualItemRect(nav().currentItem()).isEmpty()) << "the selected project is in view";
    EXPECT_EQ(nav().parentWidget()->width(), 220);
    saveScreenshot(QStringLiteral("navigator_second_start"));

    // The user opens one node and closes another; a new entry reopens the
    // database, which builds the tree anew.
    nodeOf(nav(), QStringLiteral("Beispiele"))->setExpanded(true);
    nodeOf(nav(), QStringLiteral("Quarvo"))->setExpanded(false);
    waitForIndex();
    select(QString());
    type(QStringLiteral("Neu"));
    window().Navigator().PrjNavNewItem();
    ASSERT_TRUE(nodeOf(nav(), QStringLiteral("Neu")));
    EXPECT_TRUE(open("Beispiele"));
    EXPECT_FALSE(open("Quarvo"));

    // A hidden navigator stays hidden.
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewShowProjectNav")));
    ASSERT_TRUE(nav().parentWidget()->isHidden());
    ASSERT_TRUE(stop());
    start();
    EXPECT_TRUE(nav().parentWidget()->isHidden());
    EXPECT_FALSE(window().Action(QStringLiteral("ActViewShowProjectNav"))->Checked());
}

TEST_F(Navigator, DatabaseListOffersTheArchivesAccessFilesAndOpensThem)
{
    const QString archive = CommonArchivePath();
    QDir().mkpath(archive + QStringLiteral("unter"));
    dm().WriteAccessFile(archive + QStringLiteral("Zweit.qvp"), QStringLiteral("Zweite Sicht"), &dm().DatabaseDoc, nullptr);
    dm().WriteAccessFile(archive + QStringLiteral("unter/Tief.qvp"), QStringLiteral("Tief"), &dm().DatabaseDoc, nullptr);
    QFile other(archive + QStringLiteral("notiz.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    EXPECT_TRUE(window().Navigator().PanelCmbxDBSelect()->isHidden());
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewShowDBSelect")));
    EXPECT_FALSE(window().Navigator().PanelCmbxDBSelect()->isHidden());
    EXPECT_TRUE(window().Action(QStringLiteral("ActViewShowDBSelect"))->Checked());

    QComboBox &combo = *window().Navigator().CmBxDBSelect();
    window().Navigator().CmBxDBSelectDropDown();
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_FALSE(items.contains("notiz.txt"));
    EXPECT_FALSE(items.contains("Tief.qvp")) << "only the archive folder itself";
    EXPECT_TRUE(items.contains("Zweit.qvp"));
    for (const QString &item : items)
        EXPECT_FALSE(item.contains(u'/')) << item.toStdString();

    combo.setCurrentIndex(combo.findText(QStringLiteral("Zweit.qvp")));
    window().Navigator().CmBxDBSelectChange();
    EXPECT_TRUE(dm().DokSQL.Active());
    EXPECT_TRUE(window().windowTitle().endsWith(QStringLiteral(" an Zweite Sicht"))) << window().windowTitle().toStdString();
    EXPECT_EQ(docIds(), (QList<int>{1, 2, 3, 4, 5}));
    saveScreenshot(QStringLiteral("navigator_database_list"));

    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewShowDBSelect")));
    EXPECT_TRUE(window().Navigator().PanelCmbxDBSelect()->isHidden());
}

TEST_F(Navigator, AdminIniShowsTheDatabaseList)
{
    EXPECT_TRUE(window().Navigator().PanelCmbxDBSelect()->isHidden()) << "hidden unless admin.ini asks for it";
    ASSERT_TRUE(stop());
    {
        TMemIniFile ini(AdminIniPath());
        ini.WriteBool(QStringLiteral("View"), QStringLiteral("ShowCoboxDBSelect"), true);
        ini.UpdateFile();
    }
    start();
    EXPECT_FALSE(window().Navigator().PanelCmbxDBSelect()->isHidden());
    EXPECT_TRUE(window().Action(QStringLiteral("ActViewShowDBSelect"))->Checked());
}

TEST_F(Navigator, EntriesWithQuotesPercentSignsAndPlaceholdersStayLiteral)
{
    for (const QString &text : {QStringLiteral("O'Brien \"100%\" {Doc:NAME}"), QString(10000, u'x')}) {
        select(QString());
        type(text);
        window().Navigator().PrjNavNewItem();
        EXPECT_TRUE(projectFile().contains(text)) << text.left(30).toStdString();
        QString selected;
        ASSERT_TRUE(nav().GetSelectedOriItem(selected));
        EXPECT_EQ(selected, text);
        window().Search().SearchFieldChange(&nav());
        DialogAnswerer dialogs;
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
        EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(docIds(), QList<int>{}) << "no document has that project";
        EXPECT_TRUE(dm().DokSQL.Active());
    }
}
