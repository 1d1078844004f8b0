// The stand-alone tree list: the node data file (exact bytes, the old format,
// damaged files that change nothing, texts Windows-1252 cannot hold) and its
// selection list.
#include "tltestutil.h"
#include "treelist/tree/tlcolumnedit.h"
#include "treelist/tree/tltreelist.h"

#include "platform/runtime/formtext.h"
#include "platform/runtime/textcodec.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ints(std::initializer_list<int32_t> values)
{
    QByteArray out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return out;
}

// A tree of two roots, the first with a child, two columns.
struct FileTree
{
    TuxTreeList tree;
    FileTree()
    {
        tree.CreateColumn();
        tree.CreateColumn();
        TuxTreeListNode *a = addNamed(tree, nullptr, QString::fromUtf8("Verträge"));
        a->SetString(1, QStringLiteral("12"));
        a->SetImageIndex(3);
        a->SetData(77);
        addNamed(tree, a, QStringLiteral("Miete"))->SetStateIndex(2);
        addNamed(tree, nullptr, QStringLiteral("Briefe"));
    }
};

QString shape(TCustomuxTreeList &tree)
{
    QStringList parts;
    for (TuxTreeListNode *n = tree.GetFirstNode(); n; n = n->GetNext())
        parts << QStringLiteral("%1:%2/%3/%4/%5/%6")
                     .arg(n->GetLevel())
                     .arg(n->GetString(0), n->GetString(1))
                     .arg(n->GetImageIndex())
                     .arg(n->GetStateIndex())
                     .arg(n->Data());
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(TreeListFile, ExactBytes)
{
    TuxTreeList empty;
    EXPECT_EQ(empty.WriteData(), ints({-1, 0}));

    TuxTreeList one;
    one.CreateColumn();
    one.CreateColumn();
    TuxTreeListNode *n = one.Add();
    n->SetString(0, QStringLiteral("a"));
    n->SetString(1, QString());
    EXPECT_EQ(one.WriteData(), ints({-1, 1, 24, 0, -1, -1, 0, 0, 2, 1}) + QByteArray("a") + ints({0}));

    // Texts are Windows-1252 bytes.
    n->SetString(0, QString::fromUtf8("Grüße €"));
    EXPECT_TRUE(one.WriteData().contains(QByteArray("Gr\xFC\xDF" "e \x80")));
}

TEST(TreeListFile, AStreamGetsTheSameBytesInBlocks)
{
    // Many blocks' worth of nodes, a text longer than a block, texts that go
    // through the encoder, and indexes that the events give.
    TuxTreeList tree;
    tree.CreateColumn();
    tree.CreateColumn();
    tree.OnGetImageIndex = [](TCustomuxTreeListControl &, TuxTreeListNode *node, int &index) {
        if (node->Data() % 3 == 0)
            index = 40;
    };
    tree.OnGetStateIndex = [](TCustomuxTreeListControl &, TuxTreeListNode *, int &index) { index += 2; };
    tree.BeginUpdate();
    for (int r = 0; r < 40; ++r) {
        TuxTreeListNode *root = tree.Add();
        root->SetData(uint32_t(r));
        root->SetString(0, QString::fromUtf8("Ordner %1 €").arg(r).repeated(r % 7 + 1));
        for (int i = 0; i < 200; ++i) {
            TuxTreeListNode *child = root->AddChild();
            child->SetData(uint32_t(i));
            child->SetString(0, QStringLiteral("Akte %1 ").arg(i).repeated(i % 13 + 1));
            child->SetString(1, QString::fromUtf8("Grüße €"));
        }
    }
    tree.GetItem(7)->SetString(1, QString(300 * 1024, QLatin1Char('x')));
    tree.GetItem(8)->SetString(1, QString::fromUtf8("€").repeated(300 * 1024));
    tree.EndUpdate();

    const QByteArray data = tree.WriteData();
    ASSERT_GT(data.size(), 1024 * 1024);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer.write("vorher");
    tree.SaveToStream(buffer);
    EXPECT_EQ(buffer.data(), QByteArray("vorher") + data);
    // The first root: Data 0 takes image 40 from its event, state -1 + 2.
    EXPECT_EQ(data.mid(8, 28), ints({24, 40, -1, 1, 0, 200, 1}));

    TuxTreeList loaded;
    loaded.ReadData(data);
    EXPECT_EQ(loaded.GetAbsoluteCount(), tree.GetAbsoluteCount());
    EXPECT_EQ(loaded.GetItem(8)->GetString(1), QString::fromUtf8("€").repeated(300 * 1024));
    EXPECT_EQ(loaded.GetItem(39)->GetItem(199)->GetString(0), QStringLiteral("Akte 199 ").repeated(199 % 13 + 1));

    // A device that takes nothing.
    QBuffer closed;
    closed.open(QIODevice::ReadOnly);
    EXPECT_THROW(tree.SaveToStream(closed), EInOutError);
}

TEST(TreeListFile, SavingAndLoadingKeepsTheTree)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("knoten.dat"));
    FileTree t;
    const QString before = shape(t.tree);
    t.tree.SaveToFile(file);
    TuxTreeList other;
    other.CreateColumn();
    other.CreateColumn();
    addNamed(other, nullptr, QStringLiteral("alt"));
    other.LoadFromFile(file);
    EXPECT_EQ(shape(other), before);
    EXPECT_EQ(other.StreamFormat(), -1);
    EXPECT_EQ(other.GetAbsoluteCount(), 2);           // the expansion is not stored
}

TEST(TreeListFile, OldFormatHasOneByteLengths)
{
    QByteArray old = ints({2});
    for (const char *text : {"ab", "c"}) {
        old += ints({24, 1, -1, -1, 5, 0, 1});
        old.append(char(strlen(text)));
        old.append(text);
    }
    TuxTreeList tree;
    tree.CreateColumn();
    tree.ReadData(old);
    EXPECT_EQ(tree.StreamFormat(), 0);
    EXPECT_EQ(namesOf(tree.RootNodes()), "ab c");
    EXPECT_EQ(tree.GetFirstNode()->Data(), 5u);
}

TEST(TreeListFile, DamagedFilesLeaveTheTreeAsItWas)
{
    const QByteArray good = FileTree().tree.WriteData();
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\xFF\xFF"),
        good.left(good.size() - 1),                              // cut short
        good.left(12),
        ints({-1, 2000000000}),                                  // more roots than bytes
        ints({-1, 1, 24, 0, -1, -1, 0, 0, 1, -5}),               // a negative length
        ints({-1, 1, 24, 0, -1, -1, 0, 0, 1, 100}) + "abc",      // a length beyond the end
        ints({-1, 1, 24, 0, -1, -1, 0, 0, 0x7fffffff}),          // a string count beyond the end
        ints({-1, 1, 24, 0, -1, -1, 0, 0x7fffffff, 0}),          // a child count beyond the end
        ints({-1, 1, 8, 0, -1}),                                 // a header shorter than 24 bytes
        ints({-1, 1, 1000, 0, -1, -1, 0, 0, 0}),                 // a header beyond the end
        ints({-1, -1}),
        ints({3}) + ints({24, 1, -1, -1, 5, 0, 1}) + QByteArray("\x09" "abc"),
    };
    for (const QByteArray &bytes : cases) {
        FileTree t;
        t.tree.SetFocusedAbsoluteIndex(1);
        const QString before = shape(t.tree);
        EXPECT_THROW(t.tree.ReadData(bytes), EReadError) << bytes.toHex().toStdString();
        EXPECT_EQ(shape(t.tree), before);
        EXPECT_EQ(t.tree.GetFocusedAbsoluteIndex(), 1);
        t.tree.Add()->SetString(0, QStringLiteral("neu"));   // still usable
        EXPECT_EQ(t.tree.GetCount(), 3);
    }
    // A deep chain of single children is read, and freed, without recursion
    // (200,000 levels overflowed the stack when the chain was freed).
    auto chain = [](int depth) {
        QByteArray bytes = ints({-1, 1});
        for (int i = 0; i < depth; ++i)
            bytes += ints({24, 0, -1, -1, 0, i + 1 < depth ? 1 : 0, 0});
        return bytes;
    };
    const QByteArray deep = chain(200000);
    {
        TuxTreeList tree;
        tree.CreateColumn();
        tree.ReadData(deep);
        EXPECT_EQ(tree.GetFirstNode()->GetLastChild()->GetLevel(), 1);
        tree.ReadData(deep);                    // the chain read before is cleared
    }                                           // and the control's end frees one
    // One node deleted with everything below it (each node that goes finds
    // the row after it, so a shorter chain).
    TuxTreeList tree;
    tree.CreateColumn();
    tree.ReadData(chain(5000));
    TuxTreeListNode *last = tree.GetFirstNode();
    while (last->GetFirstChild())
        last = last->GetFirstChild();
    EXPECT_EQ(last->GetLevel(), 4999);
    delete tree.GetFirstNode();
    EXPECT_EQ(tree.GetCount(), 0);
}

TEST(TreeListFile, ADeletedSubtreeGoesChildrenFirstInTreeOrder)
{
    for (bool clearAll : {false, true}) {
        SCOPED_TRACE(clearAll ? "ClearNodes" : "delete");
        FileTree t;
        TuxTreeListNode *first = t.tree.GetFirstNode();
        TuxTreeListNode *x = addNamed(t.tree, first, QStringLiteral("x"));
        addNamed(t.tree, x, QStringLiteral("x1"));
        addNamed(t.tree, x, QStringLiteral("x2"));
        QStringList gone;
        t.tree.OnDeletion = [&](TCustomuxTreeList &, TuxTreeListNode *node) {
            // A node's parent (not gone yet) is being deleted already when the node goes.
            const QString name = node->GetString(0);
            bool parentDeleting = true;
            if (name == QLatin1String("x1") || name == QLatin1String("x2"))
                parentDeleting = x->Deleting();
            else if (name == QLatin1String("Miete") || name == QLatin1String("x"))
                parentDeleting = first->Deleting();
            gone << name + (parentDeleting ? QString() : QStringLiteral("!"));
        };
        if (clearAll)
            t.tree.ClearNodes();
        else
            delete first;
        EXPECT_EQ(gone.join(u' '), clearAll ? QString::fromUtf8("Miete x1 x2 x Verträge Briefe")
                                             : QString::fromUtf8("Miete x1 x2 x Verträge"));
        t.tree.OnDeletion = nullptr;
    }
}

TEST(TreeListFile, CharactersOutsideTheCodePageAreReportedWhenSaving)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("knoten.dat"));
    FileTree t;
    t.tree.SaveToFile(file);
    const QByteArray before = ReadBinaryFile(file);
    t.tree.GetFirstNode()->SetString(1, QString::fromUtf8("Łódź"));
    try {
        t.tree.SaveToFile(file);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("„Ł“"))) << e.message().toStdString();
    }
    EXPECT_EQ(ReadBinaryFile(file), before);
    EXPECT_THROW(t.tree.LoadFromFile(dir.filePath(QStringLiteral("fehlt.dat"))), EInOutError);
    EXPECT_EQ(t.tree.GetCount(), 2);
}

TEST(TreeListFile, SelectionList)
{
    FileTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoMultiSelect).with(aoExtMultiSelect));
    t.tree.FullExpand();
    t.tree.SelectNodes(t.tree.GetAbsoluteNode(0), t.tree.GetAbsoluteNode(2));
    t.tree.SelectNodes(t.tree.GetAbsoluteNode(2), t.tree.GetAbsoluteNode(0));
    EXPECT_EQ(t.tree.GetSelectedCount(), 3);
    EXPECT_TRUE(std::is_sorted(t.tree.SelectionList().begin(), t.tree.SelectionList().end(),
                               std::less<const TuxTreeListNode *>()));
    delete t.tree.GetAbsoluteNode(1);
    EXPECT_EQ(t.tree.GetSelectedCount(), 2);
    t.tree.DeleteSelection();
    EXPECT_EQ(t.tree.GetCount(), 0);
    EXPECT_EQ(t.tree.GetSelectedCount(), 0);
}

TEST(TreeListFile, LoadingReplacesTheNodesAndResetsFocusAndSelection)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("knoten.dat"));
    FileTree saved;
    saved.tree.SaveToFile(file);

    FileTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoMultiSelect));
    addNamed(t.tree, nullptr, QStringLiteral("Rechnungen"));
    t.tree.SetFocusedAbsoluteIndex(2);
    t.tree.ClearSelection();
    t.tree.FocusedNode()->SetSelected(true);
    ASSERT_EQ(t.tree.GetSelectedCount(), 1);
    int changes = 0;
    t.tree.OnSelectedCountChange = [&](TCustomuxTreeList &) { ++changes; };
    t.tree.LoadFromFile(file);
    EXPECT_EQ(shape(t.tree), shape(saved.tree));
    EXPECT_EQ(t.tree.GetSelectedCount(), 0);
    EXPECT_TRUE(t.tree.SelectionList().empty());
    EXPECT_GE(changes, 1);
    // The focus is on the first row again, none of the old nodes.
    EXPECT_EQ(t.tree.FocusedNode(), t.tree.GetFirstNode());
    EXPECT_EQ(t.tree.GetFocusedAbsoluteIndex(), 0);
}

namespace {

// Counts the re-sorts of the sorted column.
class SortCountingTree : public TuxTreeList
{
public:
    int sorts = 0;
    void SortingChanged() override
    {
        ++sorts;
        TuxTreeList::SortingChanged();
    }
};

// Roots "c", "a", "b" with a second column "3", "1", "2".
struct SortTree
{
    SortCountingTree tree;
    SortTree()
    {
        tree.CreateColumn()->SetName(QStringLiteral("Name"));
        tree.CreateColumn()->SetName(QStringLiteral("Nr"));
        for (const char *n : {"c3", "a1", "b2"}) {
            TuxTreeListNode *node = addNamed(tree, nullptr, QString::fromLatin1(n, 1));
            node->SetString(1, QString::fromLatin1(n + 1, 1));
        }
    }
    QString marks()
    {
        QString s;
        for (int i = 0; i < tree.GetColumnCount(); ++i)
            s += QLatin1Char("-vu"[tree.GetColumn(i)->Sorted()]);
        return s;
    }
};

} // namespace

TEST(TreeListSorting, SortingAColumnClearsTheOtherMarksUnlessItAddsToAMultiSort)
{
    SortTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoAutoSort));
    t.tree.GetColumn(0)->SetSorted(csUp);
    EXPECT_EQ(displayOrder(t.tree), QStringLiteral("a b c"));
    t.tree.GetColumn(1)->SetSorted(csDown);
    EXPECT_EQ(displayOrder(t.tree), QStringLiteral("c b a"));
    EXPECT_EQ(t.marks(), QStringLiteral("-v"));
    EXPECT_EQ(t.tree.GetSortColumn(), t.tree.GetColumn(1));

    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoMultiSort));
    t.tree.HeaderClickMultiSort = true;                  // Shift on the header: added to the sort
    t.tree.GetColumn(0)->SetSorted(csUp);
    EXPECT_EQ(t.marks(), QStringLiteral("uv"));
    EXPECT_EQ(t.tree.GetSortColumn(), t.tree.GetColumn(1));   // the first sorted column stays the primary one
    t.tree.HeaderClickMultiSort = false;
    t.tree.GetColumn(0)->SetSorted(csDown);
    EXPECT_EQ(t.marks(), QStringLiteral("v-"));
    EXPECT_EQ(displayOrder(t.tree), QStringLiteral("c b a"));
}

// After a sort the rows are shown from the first; the focused node stays in
// view, scrolled only as far as it needs (before, the old top node kept its
// place at the top and the rows before it were out of reach).
TEST(TreeListSorting, AfterASortTheRowsAreShownFromTheFirstWithTheFocusedNodeInView)
{
    struct Case
    {
        const char *what;
        int top, focused;   // before the sort, in the order n00 .. n39 (23 is the top of the last page)
        TuxTreeListColumnSort order;
    };
    const Case cases[] = {
        {"top row focused, ascending", 0, 0, csUp},
        {"scrolled down, the focus comes to row 17", 20, 22, csDown},
        {"scrolled down, the focus comes to row 9", 23, 30, csDown},
        {"the focus comes to row 4", 23, 35, csDown},
        {"the focus comes to row 37", 0, 2, csDown},
    };
    for (const Case &c : cases) {
        TuxTreeList tree;
        tree.resize(200, 300);
        tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
        for (int i = 0; i < 40; ++i)
            addNamed(tree, nullptr, QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
        tree.SetOptions(tree.GetOptions().with(aoAutoSort));
        TuxTreeListNode *focused = tree.GetAbsoluteNode(c.focused);
        tree.SetTopIndex(c.top);
        tree.SetFocusedNodeColumn(focused, 0, true);
        ASSERT_EQ(tree.GetTopIndex(), c.top) << c.what;
        const int shown = tree.GetVisibleRowCount();
        ASSERT_GT(shown, 3);
        ASSERT_LT(shown, 25);

        tree.GetColumn(0)->SetSorted(c.order);
        ASSERT_EQ(tree.FocusedNode(), focused) << c.what;
        const int row = tree.GetAbsoluteIndex(focused);
        // The first row on top, unless the focused row is then out of view:
        // then it is the last row shown.
        EXPECT_EQ(tree.GetTopIndex(), tree.GetTopIndexForLastRow(row)) << c.what;
        EXPECT_GE(row, tree.GetTopIndex()) << c.what;
        EXPECT_LT(row, tree.GetTopIndex() + shown) << c.what;
    }
}

TEST(TreeListSorting, ChangesSortAgainWithAutoSortRefresh)
{
    struct Case { bool refresh; bool bracket; const char *added; const char *inside; const char *after; int sorts; };
    const Case cases[] = {
        {true, false, "aa", "", "a aa b c", 2},          // at once: for the new node and for its text
        {true, true, "aa", "a b c aa", "a aa b c", 1},   // once at the end of the bracket
        {false, false, "aa", "", "a b c aa", 0},
        {false, true, "aa", "a b c aa", "a b c aa", 0},
    };
    for (const Case &c : cases) {
        SortTree t;
        t.tree.SetOptions(t.tree.GetOptions().with(aoAutoSort));
        t.tree.GetColumn(0)->SetSorted(csUp);
        if (c.refresh)
            t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoAutoSortRefresh));
        t.tree.sorts = 0;
        if (c.bracket) {
            t.tree.BeginUpdate();
            t.tree.Add()->SetString(0, QString::fromLatin1(c.added));
            EXPECT_EQ(displayOrder(t.tree), QString::fromLatin1(c.inside)) << c.refresh;
            EXPECT_EQ(t.tree.IsResortPending(), c.refresh);
            t.tree.EndUpdate();
        } else {
            t.tree.Add()->SetString(0, QString::fromLatin1(c.added));
        }
        EXPECT_EQ(displayOrder(t.tree), QString::fromLatin1(c.after)) << c.refresh << c.bracket;
        EXPECT_EQ(t.tree.sorts, c.sorts) << c.refresh << c.bracket;
        EXPECT_FALSE(t.tree.IsResortPending());
    }

    // A changed text and a deleted node sort again, too.
    SortTree t;
    t.tree.SetOptions(t.tree.GetOptions().with(aoAutoSort));
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoAutoSortRefresh));
    t.tree.GetColumn(1)->SetSorted(csUp);
    EXPECT_EQ(displayOrder(t.tree), QStringLiteral("a b c"));
    t.tree.GetFirstNode()->SetString(1, QStringLiteral("9"));
    EXPECT_EQ(displayOrder(t.tree), QStringLiteral("b c a"));
    t.tree.sorts = 0;
    delete t.tree.GetFirstNode();
    EXPECT_EQ(t.tree.sorts, 1);
    EXPECT_EQ(displayOrder(t.tree), QStringLiteral("c a"));
}

namespace {

// A column whose cells wrap their words.
class WrappingColumn : public TuxTreeListColumn
{
public:
    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        TuxTreeListColumn::PrepareViewData(viewData, cell);
        viewData.DrawAlignment = daWordWrap;
    }
};

} // namespace

TEST(TreeListSorting, AnEditedValueSortsAgainAndMeasuresItsRowAgain)
{
    TuxTreeList tree;
    tree.resize(300, 300);
    tree.CreateColumn();
    TuxTreeListColumn *notes = tree.CreateColumnOf<WrappingColumn>();
    notes->SetWidth(60);
    for (const char *n : {"a", "b", "c"})
        addNamed(tree, nullptr, QString::fromLatin1(n));
    tree.SetOptions(tree.GetOptions().with(aoAutoSort));
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoAutoSortRefresh).with(aoRowAutoHeight));
    tree.GetColumn(0)->SetSorted(csUp);
    TuxTreeListNode *a = tree.GetFirstNode();
    const int oneLine = tree.GetNodeRect(a).Height();

    Variant value(QStringLiteral("Akte Akte Akte Akte"));
    tree.StoreEditValue(a, 1, nullptr, value);
    EXPECT_GT(tree.GetNodeRect(a).Height(), oneLine);
    EXPECT_GE(tree.GetNodeRect(a).Height(), 2 * tree.TextHeight() + 3);      // two words to a line: two lines

    value = Variant(QStringLiteral("d"));
    tree.StoreEditValue(a, 0, nullptr, value);
    EXPECT_EQ(displayOrder(tree), QStringLiteral("b c d"));
}
