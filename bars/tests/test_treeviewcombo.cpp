// The tree-view combo: the drop-down's size limits, nodes found by text
// (depth-first, ignoring case), the chosen node kept among namesakes,
// renamed and deleted nodes, choosing by keys and double-click, the refusal
// hook, the chooser dialog and a reference render of the drop-down.
#include "bartestutil.h"
#include "tests/qstringprinter.h"
#include "barreference.h"
#include "bars/bartreeviewcombo.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/textbox.h"

#include <QDialog>
#include <QSet>
#include <QTreeWidget>

namespace {

class TreeComboTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->show();
        combo = new TuxBarTreeViewCombo(manager.get());
        combo->SetName(QStringLiteral("cmbOrdner"));
        combo->SetCaption(QStringLiteral("&Ordner"));
        combo->SetWidth(140);
        // Kunde A / Verträge, Rechnungen; Kunde B / Verträge; Archiv
        QTreeWidget *t = combo->Items();
        for (const char *customer : {"Kunde A", "Kunde B"}) {
            auto *c = new QTreeWidgetItem(t, QStringList{QString::fromUtf8(customer)});
            new QTreeWidgetItem(c, QStringList{QStringLiteral("Verträge")});
            if (QByteArray(customer) == "Kunde A")
                new QTreeWidgetItem(c, QStringList{QStringLiteral("Rechnungen")});
        }
        new QTreeWidgetItem(t, QStringList{QStringLiteral("Archiv")});
        combo->OnChange = [this](TObject *) { changes << combo->Text(); };
        toolbar = toolbarWith(combo);
    }
    QTreeWidgetItem *node(int customer, int child = -1) const
    {
        QTreeWidgetItem *c = combo->Items()->topLevelItem(customer);
        return child < 0 ? c : c->child(child);
    }
    TuxBarTreeViewComboControl *control() const
    {
        return dynamic_cast<TuxBarTreeViewComboControl *>(toolbar->ItemLinks()->GetItem(0)->Control());
    }
    void key(Word vk)
    {
        TuxBarTreeViewComboControl *c = control();
        if (!c->Editing())
            c->ControlActivate(false);
        Word k = vk;
        c->Editor()->OnKeyDown(nullptr, k, 0);
    }
    TuxBarTreeViewCombo *combo = nullptr;
    TuxBar *toolbar = nullptr;
    QStringList changes;
};

} // namespace

TEST_F(TreeComboTest, DropDownSizeIsAtLeastHundredPixels)
{
    EXPECT_EQ(combo->DropDownWidth(), 150);
    EXPECT_EQ(combo->DropDownHeight(), 200);
    struct Case { int width, height, storedWidth, storedHeight; };
    for (const Case &c : {Case{50, 80, 100, 100}, Case{100, 100, 100, 100}, Case{240, 320, 240, 320}}) {
        combo->SetDropDownWidth(c.width);
        combo->SetDropDownHeight(c.height);
        EXPECT_EQ(combo->DropDownWidth(), c.storedWidth) << c.width;
        EXPECT_EQ(combo->DropDownHeight(), c.storedHeight) << c.height;
    }
}

TEST_F(TreeComboTest, TextFindsTheFirstNodeDepthFirstAndAChosenNamesakeStays)
{
    combo->SetText(QStringLiteral("verträge"));
    EXPECT_EQ(combo->SelectedNode(), node(0, 0));
    EXPECT_EQ(combo->FindTreeNodeByText(QStringLiteral("ARCHIV")), node(2));
    EXPECT_EQ(combo->FindTreeNodeByText(QStringLiteral("Kunde C")), nullptr);
    // The second "Verträge" chosen: it stays the selected node.
    combo->SelectNode(node(1, 0));
    EXPECT_EQ(combo->SelectedNode(), node(1, 0));
    EXPECT_EQ(combo->Text(), QStringLiteral("Verträge"));
    // Renaming the selected node renames the text; deleting it leaves none.
    combo->SelectNode(node(0, 1));
    node(0, 1)->setText(0, QStringLiteral("Rechnungen 2024"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Rechnungen 2024"));
    delete node(0, 1);
    EXPECT_EQ(combo->SelectedNode(), nullptr);
    // Text that is no node's: no node.
    combo->SetText(QStringLiteral("Sonstiges"));
    EXPECT_EQ(combo->SelectedNode(), nullptr);
    EXPECT_EQ(changes, (QStringList{"verträge", "Verträge", "Rechnungen", "Rechnungen 2024", "Sonstiges"}));
}

TEST_F(TreeComboTest, KeysMoveInTheDropDownAndEnterChooses)
{
    combo->FullExpand = true;
    combo->SetText(QStringLiteral("Kunde B"));
    key(VK_F4);
    TuxBarTreeView *view = combo->DropDownTree();
    ASSERT_TRUE(view->isVisible());
    EXPECT_FALSE(view->hasFocus());
    EXPECT_EQ(combo->Items()->currentItem(), node(1));
    key(VK_DOWN);
    EXPECT_EQ(combo->Items()->currentItem(), node(1, 0));
    EXPECT_EQ(control()->GetEditorText(), QStringLiteral("Verträge"));
    // A refused node is not taken.
    combo->OnCanSelectNode = [](TuxBarTreeViewCombo *, QTreeWidgetItem *n, bool &can) { can = n->childCount() == 0; };
    key(VK_UP);
    key(VK_RETURN);
    EXPECT_TRUE(view->isVisible());
    key(VK_DOWN);
    key(VK_RETURN);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(combo->SelectedNode(), node(1, 0));
    EXPECT_EQ(combo->Text(), QStringLiteral("Verträge"));
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
}

TEST_F(TreeComboTest, DoubleClickChoosesAndSingleClickWhenAsked)
{
    combo->FullExpand = true;
    for (bool dbl : {true, false}) {
        combo->ChooseByDblClick = dbl;
        combo->SetText(QString());
        key(VK_F4);
        QTreeWidget *t = combo->Items();
        ASSERT_TRUE(combo->DropDownTree()->isVisible());
        QTreeWidgetItem *target = dbl ? node(2) : node(0, 1);
        t->setCurrentItem(target);
        if (dbl)
            emit t->itemDoubleClicked(target, 0);
        else
            emit t->itemClicked(target, 0);
        EXPECT_EQ(combo->SelectedNode(), target) << dbl;
        EXPECT_FALSE(combo->DropDownTree()->isVisible()) << dbl;
    }
}

TEST_F(TreeComboTest, ChooserDialogTakesTheNodeOnOk)
{
    combo->SetText(QStringLiteral("Rechnungen"));
    DialogAnswerer dialogs;
    QString start;
    dialogs.answerWith([&](const DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("Select item"));
        auto *t = r.dialog->findChild<QTreeWidget *>();
        if (!t)
            return int(mrCancel);
        start = t->currentItem() ? t->currentItem()->text(0) : QString();
        t->setCurrentItem(t->topLevelItem(2));
        return int(mrOk);
    });
    combo->Click();
    EXPECT_EQ(start, QStringLiteral("Rechnungen"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Archiv"));
    EXPECT_EQ(combo->SelectedNode(), node(2));
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *t = r.dialog->findChild<QTreeWidget *>();
        t->setCurrentItem(t->topLevelItem(0));
        return int(mrCancel);
    });
    combo->Click();
    EXPECT_EQ(combo->Text(), QStringLiteral("Archiv"));
}

TEST_F(TreeComboTest, DropDownRender)
{
    combo->FullExpand = true;
    combo->SetText(QStringLiteral("Rechnungen"));
    key(VK_F4);
    ASSERT_TRUE(combo->DropDownTree()->isVisible());
    EXPECT_TRUE(combo->DropDownTree()->Frame().Resizable());
    compareWithReference(combo->DropDownTree()->grab().toImage(), QStringLiteral("treeviewcombo_dropdown"));
}

TEST_F(TreeComboTest, NodeImagesInTheValueAndTheControlHeight)
{
    TImageList images(20, 20), states(8, 8);
    for (QRgb c : {qRgb(200, 0, 0), qRgb(0, 160, 0)}) {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(c);
        images.Add(img);
    }
    QImage state(8, 8, QImage::Format_RGB32);
    state.fill(qRgb(0, 0, 200));
    states.Add(state);
    const int plainHeight = control()->GetHeight();
    combo->SetImages(&images);
    EXPECT_EQ(control()->GetHeight(), std::max(plainHeight, 26));
    SetNodeImageIndex(node(2), NodeImageIndexRole, 0);
    SetNodeImageIndex(node(2), NodeSelectedIndexRole, 1);
    SetNodeImageIndex(node(0, 1), NodeImageIndexRole, 0);
    SetNodeImageIndex(node(0, 1), NodeStateIndexRole, 0);
    auto value = [&] {
        QImage img(140, 24, QImage::Format_RGB32);
        img.fill(Qt::white);
        TCanvas canvas(&img);
        combo->DrawingCanvas = &canvas;
        combo->DrawValue(TRect(0, 0, 140, 24), nullptr);
        combo->DrawingCanvas = nullptr;
        return img;
    };
    auto count = [](const QImage &img, QRgb c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == c;
        return n;
    };
    // The selected index wins over the image index.
    combo->SetText(QStringLiteral("Archiv"));
    QImage v = value();
    EXPECT_EQ(count(v, qRgb(0, 160, 0)), 400);
    EXPECT_EQ(count(v, qRgb(200, 0, 0)), 0);
    // Without a valid selected index the image index, which the event may change.
    combo->SetText(QStringLiteral("Rechnungen"));
    EXPECT_EQ(count(value(), qRgb(200, 0, 0)), 400);
    combo->OnGetImageIndex = [](TuxBarTreeViewCombo *, QTreeWidgetItem *, int &index) { index = 1; };
    EXPECT_EQ(count(value(), qRgb(0, 160, 0)), 400);
    // The state image goes first, only with state images set.
    EXPECT_EQ(count(value(), qRgb(0, 0, 200)), 0);
    combo->SetStateImages(&states);
    v = value();
    EXPECT_EQ(count(v, qRgb(0, 0, 200)), 64);
    // A node without image: the text still keeps the image's room.
    combo->OnGetImageIndex = nullptr;
    combo->SetText(QStringLiteral("Kunde B"));
    EXPECT_EQ(count(value(), qRgb(200, 0, 0)), 0);
    combo->SetImages(nullptr);
    combo->SetStateImages(nullptr);
    EXPECT_EQ(control()->GetHeight(), plainHeight);
}

TEST_F(TreeComboTest, TreeEventsReachTheComboAndTheAskingOnesMayRefuse)
{
    QStringList log;
    QSet<QString> refuse;
    auto ask = [&](const char *what) {
        return [&, what](TuxBarTreeViewCombo *sender, QTreeWidgetItem *n, bool &allow) {
            EXPECT_EQ(sender, combo);
            const QString entry = QString::fromLatin1(what) + QLatin1Char(' ') + (n ? n->text(0) : QStringLiteral("-"));
            log << entry;
            allow = !refuse.contains(entry);
        };
    };
    auto tell = [&](const char *what) {
        return [&, what](TuxBarTreeViewCombo *, QTreeWidgetItem *n) {
            log << QString::fromLatin1(what) + QLatin1Char(' ') + (n ? n->text(0) : QStringLiteral("-"));
        };
    };
    combo->OnExpanding = ask("Expanding");
    combo->OnCollapsing = ask("Collapsing");
    combo->OnChanging = ask("Changing");
    combo->OnExpanded = tell("Expanded");
    combo->OnCollapsed = tell("Collapsed");
    combo->OnTreeViewChange = tell("Change");
    QTreeWidget *t = combo->Items();
    struct Case
    {
        const char *name;
        std::function<void()> action;
        QStringList refused, events;
        std::function<bool()> state;   // the tree's state afterwards
    };
    const Case cases[] = {
        {"expand", [&] { node(0)->setExpanded(true); }, {}, {"Expanding Kunde A", "Expanded Kunde A"},
         [&] { return node(0)->isExpanded(); }},
        {"collapse", [&] { node(0)->setExpanded(false); }, {}, {"Collapsing Kunde A", "Collapsed Kunde A"},
         [&] { return !node(0)->isExpanded(); }},
        {"refused expansion", [&] { node(1)->setExpanded(true); }, {"Expanding Kunde B"}, {"Expanding Kunde B"},
         [&] { return !node(1)->isExpanded(); }},
        {"refused collapse", [&] { node(0)->setExpanded(true); node(0)->setExpanded(false); }, {"Collapsing Kunde A"},
         {"Expanding Kunde A", "Expanded Kunde A", "Collapsing Kunde A"}, [&] { return node(0)->isExpanded(); }},
        {"change", [&] { t->setCurrentItem(node(0, 1)); }, {}, {"Changing Rechnungen", "Change Rechnungen"},
         [&] { return t->currentItem() == node(0, 1); }},
        {"refused change", [&] { t->setCurrentItem(node(2)); }, {"Changing Archiv"}, {"Changing Archiv"},
         [&] { return t->currentItem() == node(0, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        refuse = QSet<QString>(c.refused.begin(), c.refused.end());
        c.action();
        EXPECT_EQ(log, c.events);
        EXPECT_TRUE(c.state());
    }
    // Keys in the open drop-down go through the same events; a refused move
    // leaves the editor's text alone.
    combo->SetShowEditor(true);
    combo->SetText(QStringLiteral("Archiv"));
    refuse = {QStringLiteral("Changing Kunde B")};
    key(VK_F4);
    ASSERT_TRUE(combo->DropDownTree()->isVisible());
    log.clear();
    key(VK_UP);
    EXPECT_EQ(t->currentItem(), node(2));
    EXPECT_EQ(control()->GetEditorText(), QStringLiteral("Archiv"));
    EXPECT_TRUE(log.contains(QStringLiteral("Changing Kunde B")));
    EXPECT_FALSE(log.contains(QStringLiteral("Change Kunde B")));
}

TEST_F(TreeComboTest, SiblingsFollowTheSortType)
{
    // Data: Kunde A 3, Kunde B 1, Archiv 2; the children 2 and 1.
    QTreeWidget *t = combo->Items();
    node(0)->setData(0, NodeDataRole, 3);
    node(1)->setData(0, NodeDataRole, 1);
    node(2)->setData(0, NodeDataRole, 2);
    node(0, 0)->setData(0, NodeDataRole, 2);
    node(0, 1)->setData(0, NodeDataRole, 1);
    auto roots = [&] {
        QStringList s;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            s << t->topLevelItem(i)->text(0);
        return s;
    };
    auto children = [&](const QString &parent) {
        QStringList s;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            if (t->topLevelItem(i)->text(0) == parent)
                for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j)
                    s << t->topLevelItem(i)->child(j)->text(0);
        return s;
    };
    // The program's comparison: longest text first.
    auto byLength = [](TuxBarTreeViewCombo *, QTreeWidgetItem *a, QTreeWidgetItem *b, int &r) {
        r = int(b->text(0).size()) - int(a->text(0).size());
    };
    struct Case
    {
        TSortType type;
        bool compare;
        QStringList roots, childrenOfA;
    };
    const Case cases[] = {
        {stNone, false, {"Kunde A", "Kunde B", "Archiv"}, {"Verträge", "Rechnungen"}},
        {stText, false, {"Archiv", "Kunde A", "Kunde B"}, {"Rechnungen", "Verträge"}},
        {stData, false, {"Kunde B", "Archiv", "Kunde A"}, {"Rechnungen", "Verträge"}},
        {stBoth, false, {"Archiv", "Kunde A", "Kunde B"}, {"Rechnungen", "Verträge"}},
        {stData, true, {"Kunde A", "Kunde B", "Archiv"}, {"Rechnungen", "Verträge"}},
    };
    combo->SelectNode(node(0, 0));   // Kunde A / Verträge
    QTreeWidgetItem *chosen = combo->SelectedNode();
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type) * 2 + c.compare);
        combo->OnCompare = c.compare ? std::function(byLength) : nullptr;
        combo->SetSortType(stNone);
        combo->SetSortType(c.type);
        EXPECT_EQ(combo->SortType(), c.type);
        EXPECT_EQ(roots(), c.roots);
        if (c.type != stNone) {
            EXPECT_EQ(children(QStringLiteral("Kunde A")), c.childrenOfA);
        }
        // Sorting moves nodes, not the node Text stands for.
        EXPECT_EQ(combo->SelectedNode(), chosen);
        EXPECT_EQ(combo->Text(), QStringLiteral("Verträge"));
    }
    combo->OnCompare = nullptr;
    // What sorts again: a new node always, a renamed node by text, new data by data.
    struct Change
    {
        TSortType type;
        std::function<void()> change;
        QStringList roots;
    };
    const Change changes[] = {
        {stText, [&] { new QTreeWidgetItem(t, QStringList{QStringLiteral("Ablage")}); },
         {"Ablage", "Archiv", "Kunde A", "Kunde B"}},
        {stText, [&] { t->topLevelItem(0)->setText(0, QStringLiteral("Zentrale")); },
         {"Archiv", "Kunde A", "Kunde B", "Zentrale"}},
        // "Zentrale" has no data: by data it goes before every node that has some.
        {stData, [&] { t->topLevelItem(0)->setText(0, QStringLiteral("Zz")); }, {"Zz", "Kunde B", "Archiv", "Kunde A"}},
        {stData, [&] { t->topLevelItem(0)->setData(0, NodeDataRole, 100); }, {"Kunde B", "Archiv", "Kunde A", "Zz"}},
        {stBoth, [&] { t->topLevelItem(3)->setText(0, QStringLiteral("Aa")); }, {"Aa", "Archiv", "Kunde A", "Kunde B"}},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(roots().join(QLatin1Char(',')).toStdString());
        combo->SetSortType(c.type);
        c.change();
        EXPECT_EQ(roots(), c.roots);
    }
    // A branch built outside the tree is sorted all the way down when it comes in.
    auto *branch = new QTreeWidgetItem(QStringList{QStringLiteral("Neu")});
    for (const char *n : {"c", "a", "b"})
        new QTreeWidgetItem(branch, QStringList{QString::fromLatin1(n)});
    combo->SetSortType(stText);
    t->addTopLevelItem(branch);
    EXPECT_EQ(children(QStringLiteral("Neu")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(combo->SelectedNode(), chosen);
    // The chooser dialog's copy keeps the drop-down's order, the program's comparison included.
    combo->OnCompare = byLength;
    combo->SetSortType(stNone);
    combo->SetSortType(stText);
    DialogAnswerer dialogs;
    QStringList shown;
    dialogs.answerWith([&](const DialogRequest &r) {
        if (auto *d = r.dialog->findChild<QTreeWidget *>())
            for (int i = 0; i < d->topLevelItemCount(); ++i)
                shown << d->topLevelItem(i)->text(0);
        return int(mrCancel);
    });
    combo->Click();
    EXPECT_EQ(shown, roots());
    EXPECT_EQ(shown.first(), QStringLiteral("Kunde A"));   // a longest text, the first of them
}

TEST_F(TreeComboTest, LinesAndButtonsRender)
{
    combo->FullExpand = true;
    auto *deep = new QTreeWidgetItem(node(0, 0), QStringList{QStringLiteral("2024")});
    new QTreeWidgetItem(node(0, 0), QStringList{QStringLiteral("2025")});
    (void)deep;
    struct Case
    {
        const char *name;
        bool lines, buttons, root;
    };
    const Case cases[] = {
        {"treeviewcombo_buttons_only", false, true, true},
        {"treeviewcombo_lines", true, true, true},
        {"treeviewcombo_lines_noroot", true, true, false},
    };
    int boxesOnly = 0, withRoot = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        combo->SetShowLines(c.lines);
        combo->SetShowButtons(c.buttons);
        combo->SetShowRoot(c.root);
        combo->SetText(QStringLiteral("Rechnungen"));
        node(1)->setExpanded(false);
        key(VK_F4);
        ASSERT_TRUE(combo->DropDownTree()->isVisible());
        node(1)->setExpanded(false);
        compareWithReference(combo->DropDownTree()->grab().toImage(), QString::fromLatin1(c.name));
        const QImage shot = combo->Items()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The dotted grey of the lines beside the grey of the boxes' borders.
        int grey = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < 40; ++x)
                grey += shot.pixel(x, y) == TuxBarTreeWidget::LineColor;
        // Without root the roots have neither lines nor boxes.
        if (!c.lines)
            boxesOnly = grey;
        else if (c.root)
            EXPECT_GT(withRoot = grey, boxesOnly + 40);
        else
            EXPECT_LT(grey, withRoot - 40);
        key(VK_ESCAPE);
    }
    // Nothing at all without lines and buttons: the branch area stays the window colour.
    combo->SetShowLines(false);
    combo->SetShowButtons(false);
    key(VK_F4);
    const QImage plain = combo->Items()->viewport()->grab().toImage();
    const QRect root = combo->Items()->visualItemRect(node(0));
    int marks = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 1; x < root.left() - 2; ++x)
            marks += plain.pixel(x, y) != plain.pixel(1, 1);
    EXPECT_EQ(marks, 0);
}
