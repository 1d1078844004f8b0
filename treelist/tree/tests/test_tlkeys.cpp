// Keys of the tree list: focus moves, paging, tree navigation with row
// select, expanding by keys, the auto search, copying to the clipboard and
// the selection protocol behind Shift ranges.
#include "tlselecttree.h"
#include "tltestutil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A flat list of named roots in one column, shown 100 pixels high.
struct ListTree
{
    SelectTree tree;

    explicit ListTree(std::initializer_list<const char *> names, int height = 100)
    {
        tree.resize(200, height);
        tree.BeginUpdate();
        tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
        tree.CreateColumn()->SetCaption(QStringLiteral("Wert"));
        for (const char *n : names)
            addNamed(tree, nullptr, QString::fromUtf8(n));
        tree.EndUpdate();
        tree.SetFocusedAbsoluteIndex(0);
    }
    QString focused() const { return tree.FocusedNode() ? tree.FocusedNode()->GetString(0) : QString(); }
    void type(const QString &text)
    {
        for (QChar c : text)
            tree.SendKey(0, TShiftState(), c);
    }
};

TShiftState withShift() { return TShiftState(ssShift); }
TShiftState withCtrl() { return TShiftState(ssCtrl); }

} // namespace

TEST(TreeListKeys, AutoSearchKeepsAMatchAndDropsWhatMatchesNothing)
{
    struct Case { const char *typed; const char *focus; const char *text; };
    const Case cases[] = {
        {"A", "Abc", "A"},
        {"AB", "Abc", "AB"},          // Abc still matches AB: the focus stays
        {"ABX", "Abc", "AB"},         // X matches nothing and is dropped
        {"b", "Bcd", "b"},
        {"abd", "abd", "abd"},
        {"q", "Abc", ""},             // a first character that matches nothing
    };
    for (const Case &c : cases) {
        ListTree t({"Abc", "abd", "Bcd"});
        t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoAutoSearch));
        t.type(QString::fromLatin1(c.typed));
        EXPECT_EQ(t.focused(), QString::fromLatin1(c.focus)) << c.typed;
        EXPECT_EQ(t.tree.SearchText(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_TRUE(t.tree.Searching());
    }
}

TEST(TreeListKeys, SearchKeysStepWrapAndEnd)
{
    ListTree t({"Akte 1", "Brief", "Akte 2", "Akte 3"});
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoAutoSearch));
    t.type(QStringLiteral("akte"));
    EXPECT_EQ(t.focused(), QStringLiteral("Akte 1"));
    t.tree.SendKey(VK_RETURN, withCtrl());                 // next match
    EXPECT_EQ(t.focused(), QStringLiteral("Akte 2"));
    t.tree.SendKey(VK_RETURN, withShift());                // previous match
    EXPECT_EQ(t.focused(), QStringLiteral("Akte 1"));
    t.tree.SendKey(VK_RETURN, withShift());                // wraps from the first to the last
    EXPECT_EQ(t.focused(), QStringLiteral("Akte 3"));
    t.tree.SendKey(VK_BACK, TShiftState());
    EXPECT_EQ(t.tree.SearchText(), QStringLiteral("akt"));
    t.tree.SendKey(VK_DELETE, TShiftState());
    EXPECT_EQ(t.tree.SearchText(), QString());
    t.tree.SendKey(VK_ESCAPE, TShiftState());
    EXPECT_FALSE(t.tree.Searching());
    EXPECT_EQ(t.focused(), QStringLiteral("Akte 3"));
}

TEST(TreeListKeys, FocusMovesAndPages)
{
    ListTree t({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"});
    const int page = t.tree.FullVisibleRowCount();
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 16);
    struct Case { Word key; TShiftState shift; int from; int want; };
    const Case cases[] = {
        {VK_DOWN, TShiftState(), 0, 1},
        {VK_UP, TShiftState(), 0, 0},                 // stays on the first row
        {VK_DOWN, TShiftState(), 15, 15},
        {VK_END, withCtrl(), 3, 15},
        {VK_HOME, withCtrl(), 9, 0},
        {VK_NEXT, TShiftState(), 0, page - 1},        // one page less one row
        {VK_NEXT, TShiftState(), 1, page - 1},        // inside the page: to its last full row
        {VK_PRIOR, TShiftState(), 15, 15 - (page - 1)},
        {VK_NEXT, TShiftState(), 14, 15},
    };
    for (const Case &c : cases) {
        t.tree.SetTopIndex(0);
        t.tree.SetFocusedAbsoluteIndex(c.from);
        if (c.from == 1)
            t.tree.SetTopIndex(0);
        t.tree.SendKey(c.key, c.shift);
        EXPECT_EQ(t.tree.GetFocusedAbsoluteIndex(), c.want) << c.key << " from " << c.from;
    }
}

TEST(TreeListKeys, TreeNavigationWithRowSelect)
{
    SmallTree s;
    s.tree.resize(200, 200);
    s.tree.SetOptions(s.tree.GetOptions().with(aoRowSelect));
    s.a->Expand(false);
    s.tree.SetFocusedNodeColumn(s.a1, 0, true);
    // Left on a collapsed first child focuses (and so selects) the parent.
    s.tree.SendKey(VK_LEFT, TShiftState());
    EXPECT_EQ(s.tree.FocusedNode(), s.a);
    EXPECT_TRUE(s.a->GetSelected());
    // Left on an expanded node collapses it; Right expands it again, then
    // goes to the first child.
    s.tree.SendKey(VK_LEFT, TShiftState());
    EXPECT_FALSE(s.a->Expanded());
    s.tree.SendKey(VK_RIGHT, TShiftState());
    EXPECT_TRUE(s.a->Expanded());
    s.tree.SendKey(VK_RIGHT, TShiftState());
    EXPECT_EQ(s.tree.FocusedNode(), s.a1);
    // Right on a node without children goes one row down.
    s.tree.SetFocusedNodeColumn(s.a2, 0, true);
    s.tree.SendKey(VK_RIGHT, TShiftState());
    EXPECT_EQ(s.tree.FocusedNode(), s.b);
    // Left on a node that is not a first child goes one row up.
    s.tree.SendKey(VK_LEFT, TShiftState());
    EXPECT_EQ(s.tree.FocusedNode(), s.a2);
}

TEST(TreeListKeys, PlusMinusAndStarExpand)
{
    SmallTree s;
    s.tree.SetFocusedNodeColumn(s.a, 0, true);
    s.tree.SendKey(0, TShiftState(), QLatin1Char('+'));
    EXPECT_EQ(displayOrder(s.tree), "a a1 a2 b c");
    s.tree.SendKey(0, TShiftState(), QLatin1Char('-'));
    EXPECT_EQ(displayOrder(s.tree), "a b c");
    s.tree.SendKey(0, TShiftState(), QLatin1Char('*'));
    EXPECT_EQ(displayOrder(s.tree), "a a1 a11 a2 b c");
}

TEST(TreeListKeys, EscapeCancelsADragAndOtherKeysAreIgnored)
{
    ListTree t({"a", "b", "c"});
    t.tree.SetState(tsBandDragging);
    t.tree.SendKey(VK_DOWN, TShiftState());
    EXPECT_EQ(t.tree.State(), tsBandDragging);
    EXPECT_EQ(t.focused(), QStringLiteral("a"));
    t.tree.SendKey(VK_ESCAPE, TShiftState());
    EXPECT_EQ(t.tree.State(), tsNormal);
}

TEST(TreeListKeys, CopyOnlyOnRequest)
{
    ListTree t({"eins", "zwei"});
    t.tree.GetFirstNode()->SetString(1, QStringLiteral("1"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("vorher"));
    // Moving the focus does not touch the clipboard, with or without the option.
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoAutoCopySelectedToClipboard));
    t.tree.SendKey(VK_DOWN, TShiftState());
    t.tree.SendKey(VK_UP, TShiftState());
    EXPECT_EQ(clipboard->text(), QStringLiteral("vorher"));
    // Ctrl+C copies with the option; the header line is followed by an empty line.
    t.tree.SendKey('C', withCtrl(), QChar(3));
    EXPECT_EQ(clipboard->text(), QStringLiteral("Name\tWert\r\n\r\neins\t1"));
    // Without it only Ctrl+Insert copies.
    clipboard->setText(QStringLiteral("vorher"));
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().without(aoAutoCopySelectedToClipboard));
    t.tree.SendKey('C', withCtrl(), QChar(3));
    EXPECT_EQ(clipboard->text(), QStringLiteral("vorher"));
    t.tree.SendKey(VK_INSERT, withCtrl());
    EXPECT_EQ(clipboard->text(), QStringLiteral("Name\tWert\r\n\r\neins\t1"));
}

TEST(TreeListSelection, ShiftRangesAndTheirCount)
{
    ListTree t({"0", "1", "2", "3", "4", "5"});
    t.tree.SetOptions(t.tree.GetOptions().with(aoMultiSelect));
    t.tree.SetFocusedAbsoluteIndex(2);
    t.tree.selected = {t.tree.FocusedNode()};
    t.tree.countChanges = 0;
    t.tree.SendKey(VK_DOWN, withShift());
    t.tree.SendKey(VK_DOWN, withShift());
    EXPECT_EQ(t.tree.GetSelectedCount(), 3);          // 2, 3, 4
    EXPECT_EQ(t.tree.countChanges, 2);                // once per key press
    t.tree.SendKey(VK_UP, withShift());               // back towards the anchor
    EXPECT_EQ(t.tree.GetSelectedCount(), 2);
    EXPECT_FALSE(t.tree.GetAbsoluteNode(4)->GetSelected());
    t.tree.SendKey(VK_DOWN, TShiftState());           // a plain move starts anew
    EXPECT_EQ(t.tree.GetSelectedCount(), 1);
    EXPECT_TRUE(t.tree.GetAbsoluteNode(4)->GetSelected());
    // Shift+Down from there: the range starts at the focused row and includes it.
    t.tree.SendKey(VK_DOWN, withShift());
    EXPECT_EQ(t.tree.GetSelectedCount(), 2);
    EXPECT_TRUE(t.tree.GetAbsoluteNode(4)->GetSelected());
    EXPECT_TRUE(t.tree.GetAbsoluteNode(5)->GetSelected());
}

TEST(TreeListSelection, SelectNodesAndBrackets)
{
    ListTree t({"0", "1", "2", "3"});
    t.tree.SetOptions(t.tree.GetOptions().with(aoMultiSelect));
    t.tree.ClearSelection();
    TuxTreeListNode *n2 = t.tree.GetAbsoluteNode(2);
    t.tree.SelectNodes(n2, n2);
    EXPECT_EQ(t.tree.GetSelectedCount(), 1);
    t.tree.SelectNodes(t.tree.GetAbsoluteNode(3), t.tree.GetAbsoluteNode(1));
    t.tree.SelectNodes(t.tree.GetAbsoluteNode(1), t.tree.GetAbsoluteNode(3));
    EXPECT_EQ(t.tree.GetSelectedCount(), 3);          // twice the same range: no duplicates

    // Select and deselect inside nested brackets: no notification.
    t.tree.countChanges = 0;
    t.tree.BeginSelectionUpdate();
    t.tree.BeginSelectionUpdate();
    t.tree.SetNodeSelected(t.tree.GetAbsoluteNode(0), true);
    t.tree.EndSelectionUpdate();
    t.tree.SetNodeSelected(t.tree.GetAbsoluteNode(0), false);
    t.tree.EndSelectionUpdate();
    EXPECT_EQ(t.tree.countChanges, 0);
    t.tree.SetNodeSelected(t.tree.GetAbsoluteNode(0), true);
    EXPECT_EQ(t.tree.countChanges, 1);
}

TEST(TreeListSelection, InvalidateSelectionRepaintsRowsUpToTen)
{
    for (const int count : {10, 11}) {
        SelectTree tree;
        tree.resize(200, 400);
        tree.BeginUpdate();
        tree.CreateColumn();
        for (int i = 0; i < 15; ++i)
            addNamed(tree, nullptr, QString::number(i));
        tree.EndUpdate();
        tree.SetOptions(tree.GetOptions().with(aoMultiSelect));
        for (int i = 0; i < count; ++i)
            tree.selected.insert(tree.GetAbsoluteNode(i));
        showFocused(tree);
        tree.painted.clear();
        tree.InvalidateSelection();
        QApplication::processEvents();
        ASSERT_FALSE(tree.painted.empty());
        const TRect box = tree.painted.back();
        const bool whole = box.top == 0 && box.Height() >= tree.ClientRect().Height();
        EXPECT_EQ(whole, count > 10) << count;
        tree.hide();
    }
}

TEST(TreeListKeys, ACopyWithoutAFocusedNodeHoldsOnlyTheHeaderLine)
{
    for (const bool multi : {false, true}) {
        ListTree t(std::initializer_list<const char *>{});
        if (multi)
            t.tree.SetOptions(t.tree.GetOptions().with(aoMultiSelect));
        ASSERT_EQ(t.tree.FocusedNode(), nullptr);
        TStringList lines;
        t.tree.SaveSelectedToStrings(lines);
        ASSERT_EQ(lines.Count(), 1) << multi;
        EXPECT_EQ(lines[0], QStringLiteral("Name\tWert\r\n")) << multi;
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        t.tree.CopySelectedToClipboard();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Name\tWert\r\n")) << multi;
    }
}

TEST(TreeListKeys, CtrlTabLeavesTheControlThatWantsTab)
{
    struct Case { bool tabs; Qt::KeyboardModifiers modifiers; bool leaves; int column; };
    const Case cases[] = {
        {true, Qt::NoModifier, false, 1},            // aoTabs: Tab moves to the next cell
        {true, Qt::ControlModifier, true, 0},        // Ctrl held: Tab goes on to the next control
        {false, Qt::NoModifier, true, 0},
        {false, Qt::ControlModifier, true, 0},
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        ListTree t({"eins", "zwei"});
        t.tree.SetOptions(c.tabs ? t.tree.GetOptions().with(aoTabs).without(aoRowSelect)
                                 : t.tree.GetOptions().without(aoTabs).without(aoRowSelect));
        t.tree.setParent(&window);
        layout->addWidget(&t.tree);
        auto *next = new QLineEdit(&window);
        layout->addWidget(next);
        window.show();
        showFocused(t.tree);
        ASSERT_TRUE(t.tree.hasFocus());
        t.tree.SetFocusedColumn(0);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, c.modifiers);
        QApplication::sendEvent(&t.tree, &tab);
        QApplication::processEvents();
        EXPECT_EQ(next->hasFocus(), c.leaves) << c.tabs << " " << int(c.modifiers);
        EXPECT_EQ(t.tree.GetFocusedColumn(), c.column) << c.tabs << " " << int(c.modifiers);
        t.tree.setParent(nullptr);
    }
}
