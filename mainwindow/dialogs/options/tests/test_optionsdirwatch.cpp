// The folder-watching pages: which folders may be watched, the clean-up of
// the list of ticked folders, and the folder tree on a real folder structure
// (ticks going down to the folders read and up to the parents, folders named
// like the placeholder, folders that cannot be listed).
#include "optionsfixture.h"
#include "mainwindow/common/warten.h"
#include "platform/runtime/inifile.h"
#include "foundation/base/globals.h"
#include "tests/qstringprinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(WatchedFolderCleanUp, KeepsOnlyFoldersInsideTheWatchedOneAndNotBelowAnother)
{
    struct Case { const char *name; QStringList entries; QStringList kept; };
    const QString w = QStringLiteral("/data/w/");
    const Case cases[] = {
        {"an entry that merely contains the watched folder goes",
         {QStringLiteral("/mnt/b/data/w/x/"), QStringLiteral("/data/w/x/")}, {QStringLiteral("/data/w/x/")}},
        {"folders below a listed one go",
         {QStringLiteral("/data/w/a/b/c/"), QStringLiteral("/data/w/a/"), QStringLiteral("/data/w/a/b/")},
         {QStringLiteral("/data/w/a/")}},
        {"a sibling sharing the name's start stays",
         {QStringLiteral("/data/w/a/"), QStringLiteral("/data/w/ab/"), QStringLiteral("/data/w/a-b/"), QStringLiteral("/data/w/a/x/")},
         {QStringLiteral("/data/w/a-b/"), QStringLiteral("/data/w/a/"), QStringLiteral("/data/w/ab/")}},
        {"the watched folder itself covers everything",
         {QStringLiteral("/data/w/q/"), QStringLiteral("/data/w/"), QStringLiteral("/data/wx/")}, {QStringLiteral("/data/w/")}},
        {"letter case tells folders apart",
         {QStringLiteral("/data/w/Akten/"), QStringLiteral("/data/w/akten/2024/"), QStringLiteral("/DATA/w/x/")},
         {QStringLiteral("/data/w/Akten/"), QStringLiteral("/data/w/akten/2024/")}},
        {"a name with a line break cannot be written",
         {QStringLiteral("/data/w/Zeile\nzwei/"), QStringLiteral("/data/w/cr\r/"), QStringLiteral("/data/w/ok/")},
         {QStringLiteral("/data/w/ok/")}},
        {"duplicates and an empty list", {QStringLiteral("/data/w/a/"), QStringLiteral("/data/w/a/")}, {QStringLiteral("/data/w/a/")}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList entries = c.entries;
        int steps = 0;
        CleanWatchedFolders(entries, w, [&] { ++steps; });
        EXPECT_EQ(entries, c.kept);
        EXPECT_EQ(steps, c.entries.size());
    }
}

class OptionsDirWatch : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        watched = folder() + QStringLiteral("watch/");
        for (const char *sub : {"a/a1", "a/a2", "b", "*Dummy*/inner", "Akten", "akten"})
            QDir().mkpath(watched + QLatin1String(sub));
    }
    // The page set to watch the folder with its sub-folders, tree built.
    TFormOptions &showTree()
    {
        AdminCfg.Watch = true;
        AdminCfg.PathPersonal = false;
        AdminCfg.Path = watched;
        AdminCfg.WatchSubTrees = true;
        TFormOptions &d = showDialog();
        d.SelectPage(QStringLiteral("DirWatchNT"));
        return d;
    }
    static QTreeWidgetItem *child(QTreeWidgetItem *node, const QString &name)
    {
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == name && !TFormOptions::IsPlaceholderNode(node->child(i)))
                return node->child(i);
        return nullptr;
    }
    void toggle(TFormOptions &d, QTreeWidgetItem *node)
    {
        d.TreeViewWatchedPath->setCurrentItem(node);
        d.ToggleSelectedFolder();
    }
    QString watched;
};
INSTANTIATE_TEST_SUITE_P(Standard, OptionsDirWatch, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(OptionsDirWatch, AWatchedFolderMustBeAbsoluteOrAPlaceholder)
{
    struct Case { const char *text; bool accepted; };
    const Case cases[] = {{"relativ/ordner", false}, {"", false}, {"~/x", false},
                          {"{OS:MyFiles}/Eingang", true}, {"/srv/eingang", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        AdminCfg.Path = QStringLiteral("/alt/");
        AdminCfg.PathPersonal = false;
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrOk});
        d.CBDirWatch->setChecked(true);
        d.RBtnDWPath->setChecked(true);
        d.EditDWPath->setText(QString::fromUtf8(c.text));
        d.OkBitBtn->click();
        if (c.accepted) {
            EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(AdminCfg.Path, QString::fromUtf8(c.text) + u'/');
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Das zu überwachende Verzeichnis \"%1\" ist "
                                                                  "unvollständig oder falsch.").arg(QString::fromUtf8(c.text))});
            EXPECT_EQ(AdminCfg.Path, QStringLiteral("/alt/"));
            EXPECT_EQ(d.ActivePageName(), QStringLiteral("DirWatch"));
            EXPECT_TRUE(d.isVisible());
        }
    }
}

TEST_P(OptionsDirWatch, TheTreeShowsSubFoldersOneLevelPerExpansionWithTheirNamesAsTheyStand)
{
    TFormOptions &d = showTree();
    ASSERT_TRUE(d.TreeViewWatchedPath->isVisible());
    ASSERT_EQ(d.TreeViewWatchedPath->topLevelItemCount(), 1);
    QTreeWidgetItem *root = d.TreeViewWatchedPath->topLevelItem(0);
    EXPECT_EQ(root->text(0), folder() + QStringLiteral("watch"));
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i)
        names << root->child(i)->text(0);
    EXPECT_EQ(names, (QStringList{QStringLiteral("*Dummy*"), QStringLiteral("Akten"), QStringLiteral("a"),
                                  QStringLiteral("akten"), QStringLiteral("b")}));
    // A folder named like the placeholder is a folder: it expands to its own.
    QTreeWidgetItem *dummyFolder = child(root, QStringLiteral("*Dummy*"));
    ASSERT_NE(dummyFolder, nullptr);
    dummyFolder->setExpanded(true);
    ASSERT_EQ(dummyFolder->childCount(), 1);
    EXPECT_EQ(dummyFolder->child(0)->text(0), QStringLiteral("inner"));
    EXPECT_EQ(d.FolderNodePath(dummyFolder->child(0)), watched + QStringLiteral("*Dummy*/inner/"));
    // A folder that cannot be listed has no children (root reads every folder).
    if (geteuid() != 0) {
        QFile::setPermissions(watched + QStringLiteral("b"), QFileDevice::WriteOwner);
        QTreeWidgetItem *b = child(root, QStringLiteral("b"));
        b->setExpanded(true);
        EXPECT_EQ(b->childCount(), 0);
        QFile::setPermissions(watched + QStringLiteral("b"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A folder that vanished meanwhile has none either.
    QDir(watched + QStringLiteral("a")).removeRecursively();
    QTreeWidgetItem *a = child(root, QStringLiteral("a"));
    a->setExpanded(true);
    EXPECT_EQ(a->childCount(), 0);
}

TEST_P(OptionsDirWatch, TicksGoDownToTheFoldersReadAndUpToTheParents)
{
    TFormOptions &d = showTree();
    QTreeWidgetItem *root = d.TreeViewWatchedPath->topLevelItem(0);
    QTreeWidgetItem *a = child(root, QStringLiteral("a"));
    a->setExpanded(true);
    QTreeWidgetItem *a1 = child(a, QStringLiteral("a1")), *a2 = child(a, QStringLiteral("a2"));
    ASSERT_TRUE(a1 && a2);

    toggle(d, a1);
    EXPECT_EQ(TFormOptions::FolderState(a1), TFormOptions::fsTicked);
    EXPECT_EQ(TFormOptions::FolderState(a), TFormOptions::fsPartly);
    EXPECT_EQ(TFormOptions::FolderState(root), TFormOptions::fsPartly);
    // The last unticked child ticks its parent.
    toggle(d, a2);
    EXPECT_EQ(TFormOptions::FolderState(a), TFormOptions::fsTicked);
    EXPECT_EQ(TFormOptions::FolderState(root), TFormOptions::fsPartly);
    EXPECT_EQ(TFormOptions::FolderState(a1->child(0)), TFormOptions::fsNone);   // the placeholder never changes

    // Unticking the parent unticks the children read.
    toggle(d, a);
    EXPECT_EQ(TFormOptions::FolderState(a1), TFormOptions::fsUnticked);
    EXPECT_EQ(TFormOptions::FolderState(a2), TFormOptions::fsUnticked);
    EXPECT_EQ(TFormOptions::FolderState(root), TFormOptions::fsUnticked);

    // The space key toggles the selected folder; the list on OK holds no
    // folder below another listed one.
    toggle(d, a);
    d.TreeViewWatchedPath->setCurrentItem(child(root, QStringLiteral("Akten")));
    QTest::keyClick(d.TreeViewWatchedPath, Qt::Key_Space);
    toggle(d, child(root, QStringLiteral("akten")));
    DialogAnswerer dialogs;
    d.OkBitBtn->click();
    EXPECT_EQ(AdminCfg.DirWatchDirList.toQStringList(),
              (QStringList{watched + QStringLiteral("Akten/"), watched + QStringLiteral("a/"), watched + QStringLiteral("akten/")}));

    // Showing the tree again starts from the stored list.
    TFormOptions &again = showTree();
    QTreeWidgetItem *root2 = again.TreeViewWatchedPath->topLevelItem(0);
    EXPECT_EQ(TFormOptions::FolderState(child(root2, QStringLiteral("a"))), TFormOptions::fsTicked);
    EXPECT_EQ(TFormOptions::FolderState(child(root2, QStringLiteral("akten"))), TFormOptions::fsTicked);
    EXPECT_EQ(TFormOptions::FolderState(child(root2, QStringLiteral("b"))), TFormOptions::fsUnticked);
    EXPECT_EQ(TFormOptions::FolderState(root2), TFormOptions::fsPartly);
    QTreeWidgetItem *a2nd = child(root2, QStringLiteral("a"));
    a2nd->setExpanded(true);
    EXPECT_EQ(TFormOptions::FolderState(child(a2nd, QStringLiteral("a1"))), TFormOptions::fsTicked);
}

TEST_P(OptionsDirWatch, AClickOnTheTickTogglesTheFolder)
{
    TFormOptions &d = showTree();
    QTreeWidgetItem *b = child(d.TreeViewWatchedPath->topLevelItem(0), QStringLiteral("b"));
    const QRect row = d.TreeViewWatchedPath->visualItemRect(b);
    QTest::mouseClick(d.TreeViewWatchedPath->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
    EXPECT_EQ(TFormOptions::FolderState(b), TFormOptions::fsTicked);
    // A click on the name only selects.
    QTest::mouseClick(d.TreeViewWatchedPath->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
    EXPECT_EQ(TFormOptions::FolderState(b), TFormOptions::fsTicked);
}

TEST_P(OptionsDirWatch, WithSubFoldersOnAndNothingTickedTheWatchedFolderItselfIsListed)
{
    TFormOptions &d = showTree();
    DialogAnswerer dialogs;
    d.OkBitBtn->click();
    EXPECT_EQ(AdminCfg.DirWatchDirList.toQStringList(), QStringList{watched});
}

TEST_P(OptionsDirWatch, TheTreeIsShownOnlyWhileTheOwnFolderIsChosen)
{
    TFormOptions &d = showTree();
    ASSERT_TRUE(d.TreeViewWatchedPath->isVisible());
    d.SelectPage(QStringLiteral("DirWatch"));
    d.RBtnDWPathPersonal->click();
    d.SelectPage(QStringLiteral("DirWatchNT"));
    EXPECT_FALSE(d.TreeViewWatchedPath->isVisible());
    d.SelectPage(QStringLiteral("DirWatch"));
    d.RBtnDWPath->click();
    d.SelectPage(QStringLiteral("DirWatchNT"));
    EXPECT_TRUE(d.TreeViewWatchedPath->isVisible());
    // A folder that does not exist gives no tree and no message.
    DialogAnswerer dialogs;
    d.SelectPage(QStringLiteral("DirWatch"));
    d.EditDWPath->setText(folder() + QStringLiteral("gibtsnicht"));
    d.SelectPage(QStringLiteral("DirWatchNT"));
    EXPECT_FALSE(d.TreeViewWatchedPath->isVisible());
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST_P(OptionsDirWatch, OnASystemWithoutSubFolderWatchingTheBoxAsksFirst)
{
    IsWinNT = false;
    AdminCfg.WatchSubTrees = false;
    AdminCfg.Watch = true;
    TFormOptions &d = showDialog();
    EXPECT_TRUE(d.LabelDirWatchNT->text().endsWith(QStringLiteral("auf diesem Rechner nicht möglich.")));
    DialogAnswerer dialogs({mrNo, mrYes});
    d.CBWatchSubtrees->click();
    EXPECT_FALSE(d.CBWatchSubtrees->isChecked());
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().at(0).helpContext, 4403);
    d.CBWatchSubtrees->click();
    EXPECT_TRUE(d.CBWatchSubtrees->isChecked());
}

TEST_P(OptionsDirWatch, MoreThanFiftyEntriesShowTheProgressWindow)
{
    TFormOptions &d = showTree();
    for (int count : {50, 51}) {
        SCOPED_TRACE(count);
        QStringList entries;
        for (int i = 0; i < count; ++i)
            entries << watched + QStringLiteral("f%1/").arg(i, 3, 10, QLatin1Char('0'));
        d.WatchedFolderList.Assign(entries);
        QStringList shown;
        struct Watcher : QObject
        {
            QStringList *shown;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Show)
                    if (auto *w = dynamic_cast<TWartenForm *>(o); w && w->LabelTop->isVisibleTo(w))
                        *shown << w->LabelTop->text();
                return false;
            }
        } watcher;
        watcher.shown = &shown;
        qApp->installEventFilter(&watcher);
        d.CleanWatchedFolderList();
        qApp->removeEventFilter(&watcher);
        EXPECT_EQ(shown, count > 50 ? QStringList{QStringLiteral("Bereinige Liste für Verzeichnis-Überwachung...")}
                                    : QStringList{});
        EXPECT_EQ(d.WatchedFolderList.Count(), count);
    }
}

TEST_P(OptionsDirWatch, AFolderNamedWithALineBreakLeavesAdminIniWhole)
{
    ASSERT_TRUE(QDir().mkpath(watched + QStringLiteral("Zeile\nzwei")));
    TFormOptions &d = showTree();
    QTreeWidgetItem *root = d.TreeViewWatchedPath->topLevelItem(0);
    QTreeWidgetItem *odd = child(root, QStringLiteral("Zeile\nzwei"));
    ASSERT_NE(odd, nullptr);
    toggle(d, odd);
    toggle(d, child(root, QStringLiteral("b")));
    DialogAnswerer dialogs;
    d.OkBitBtn->click();
    EXPECT_EQ(AdminCfg.DirWatchDirList.toQStringList(), QStringList{watched + QStringLiteral("b/")});
    const TMemIniFile ini(adminIni());
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("DirWatchDirList")), QStringList{QStringLiteral("0=") + watched + QStringLiteral("b/")});
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("DirWatch"), QStringLiteral("Watch"), false));
}

TEST_P(OptionsDirWatch, AFolderNameThatIsNoUtf8NeitherBreaksTheTreeNorTheList)
{
    // Such a name does not come back as a path: the folder is left out, the
    // others are shown and stored as usual.
    const QByteArray raw = QFile::encodeName(watched) + QByteArray("ung\xfcltig");
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
    TFormOptions &d = showTree();
    QTreeWidgetItem *root = d.TreeViewWatchedPath->topLevelItem(0);
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i)
        names << root->child(i)->text(0);
    EXPECT_EQ(names, (QStringList{QStringLiteral("*Dummy*"), QStringLiteral("Akten"), QStringLiteral("a"),
                                  QStringLiteral("akten"), QStringLiteral("b")}));
    toggle(d, child(root, QStringLiteral("b")));
    DialogAnswerer dialogs;
    d.OkBitBtn->click();
    EXPECT_TRUE(dialogs.requests().isEmpty());
    EXPECT_EQ(AdminCfg.DirWatchDirList.toQStringList(), QStringList{watched + QStringLiteral("b/")});
}

} // namespace
