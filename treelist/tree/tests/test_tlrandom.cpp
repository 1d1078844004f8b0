// A random walk through the stand-alone tree list: mouse clicks and drags,
// dragging headers, bands and nodes, full scrolling, the customize box, keys,
// expanding, collapsing, adding and deleting nodes, sorting, editing, saving
// and loading the layout and the node file; after every step the control's
// invariants must hold.
#include "tltestutil.h"
#include "treelist/tree/tlcustomize.h"
#include "treelist/tree/tltreelist.h"

#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

std::vector<TuxTreeListNode *> treeOrder(TCustomuxTreeList &tree)
{
    std::vector<TuxTreeListNode *> nodes;
    for (TuxTreeListNode *n = tree.GetFirstNode(); n; n = n->GetNext())
        nodes.push_back(n);
    return nodes;
}

std::string layoutKey(const TuxTreeListDrawInfo &info)
{
    std::string s;
    for (const TuxTreeListDrawHeader &h : info.Headers)
        s += std::to_string(h.AbsoluteIndex) + ":" + std::to_string(h.HeaderRect.left) + "-" +
             std::to_string(h.HeaderRect.right) + " ";
    for (const TuxTreeListDrawRow &r : info.Rows)
        s += std::to_string(reinterpret_cast<uintptr_t>(r.Node)) + " ";
    return s + std::to_string(info.RowsRect.top) + "/" + std::to_string(info.DataRight);
}

// Everything that must hold between two user actions.
void checkInvariants(TuxTreeList &tree)
{
    const std::vector<TuxTreeListNode *> all = treeOrder(tree);
    const std::set<TuxTreeListNode *> live(all.begin(), all.end());
    std::vector<TuxTreeListNode *> shown;
    for (TuxTreeListNode *n : all)
        if (n->IsVisible())
            shown.push_back(n);
    ASSERT_EQ(tree.GetAbsoluteCount(), int(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(tree.GetAbsoluteNode(int(i)), shown[i]) << i;
        ASSERT_EQ(tree.GetAbsoluteIndex(shown[i]), int(i)) << i;
    }
    if (tree.FocusedNode()) {
        EXPECT_TRUE(live.count(tree.FocusedNode()));
    }
    if (tree.TopVisibleNode()) {
        EXPECT_TRUE(live.count(tree.TopVisibleNode()));
        EXPECT_TRUE(tree.TopVisibleNode()->IsVisible());
    }
    EXPECT_EQ(tree.TopVisibleNode() == nullptr, all.empty());
    for (TuxTreeListNode *n : tree.SelectionList())
        EXPECT_TRUE(live.count(n));
    EXPECT_TRUE(std::is_sorted(tree.SelectionList().begin(), tree.SelectionList().end(),
                               std::less<const TuxTreeListNode *>()));
    EXPECT_TRUE(tree.State() == tsNormal || tree.State() == tsEditing) << int(tree.State());
    // No drag feedback or mode outlives its gesture; a column stays in view.
    EXPECT_FALSE(tree.IsDragImageShown());
    EXPECT_FALSE(tree.IsDragArrowsShown());
    EXPECT_FALSE(tree.IsSizingLineShown());
    EXPECT_FALSE(tree.IsFullScrolling());
    EXPECT_EQ(tree.DraggedColumn(), -1);
    EXPECT_EQ(tree.DraggedBand(), -1);
    EXPECT_EQ(tree.DragNode() == nullptr || live.count(tree.DragNode()) != 0, true);
    EXPECT_GE(tree.GetVisibleColumnCount(), 1);
    EXPECT_EQ(tree.UpdateLock(), 0);
    TuxTreeListDrawInfo cached, fresh;
    tree.CalcDrawInfo(cached);
    tree.InvalidateLayout();
    tree.CalcDrawInfo(fresh);
    EXPECT_EQ(layoutKey(cached), layoutKey(fresh));
}

} // namespace

TEST(TreeListRandom, ActionsInAnyOrderKeepTheControlSound)
{
    TFakeClockScope fake;
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("layout.ini"));
    const QString data = dir.filePath(QStringLiteral("knoten.dat"));
    for (int seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto rnd = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
        TuxTreeList tree;
        tree.resize(260, 180);
        tree.IniSectionName = QStringLiteral("Zufall");
        tree.BeginUpdate();
        for (const char *caption : {"Name", "Nummer", "Ort"}) {
            TuxTreeListColumn *c = tree.CreateColumn();
            c->SetCaption(QString::fromLatin1(caption));
            c->SetName(QString::fromLatin1(caption));
        }
        tree.SetOptionsEx(tree.GetOptionsEx().with(aoAutoSearch).with(aoHotTrack).with(aoRowSizing));
        tree.Bands().Add()->SetCaption(QStringLiteral("Zweites Band"));
        tree.EndUpdate();
        tree.DragMode = TCustomuxTreeList::dmAutomatic;
        bool acceptDrop = true;
        tree.OnDragOver = [&](TCustomuxTreeList &, TObject *, int, int, TDragState, bool &accept) { accept = acceptDrop; };
        tree.OnDragDrop = [&](TCustomuxTreeList &t, TObject *, int x, int y) {
            // The dropped node becomes the last child of the node under the pointer.
            TuxTreeListNode *target = t.GetNodeAt(x, y);
            TuxTreeListNode *dragged = t.DragNode();
            if (dragged && target && dragged->CanMoveTo(target, natlAddChild))
                dragged->MoveTo(target, natlAddChild);
        };
        int counter = 0;
        auto addNode = [&] {
            const std::vector<TuxTreeListNode *> nodes = treeOrder(tree);
            TuxTreeListNode *parent = nodes.empty() || rnd(0, 2) == 0 ? nullptr : nodes[size_t(rnd(0, int(nodes.size()) - 1))];
            TuxTreeListNode *n = parent ? parent->AddChild() : tree.Add();
            n->SetString(0, QString(QChar('A' + rnd(0, 5))) + QString::number(counter++));
            n->SetString(1, QString::number(rnd(0, 99)));
        };
        for (int i = 0; i < 20; ++i)
            addNode();

        for (int step = 0; step < 150; ++step) {
            SCOPED_TRACE(std::to_string(seed) + ":" + std::to_string(step));
            const std::vector<TuxTreeListNode *> nodes = treeOrder(tree);
            TuxTreeListNode *any = nodes.empty() ? nullptr : nodes[size_t(rnd(0, int(nodes.size()) - 1))];
            const int x = rnd(0, tree.width()), y = rnd(0, tree.height());
            const int op = rnd(0, 27);
            auto anywhere = [&] { return TPoint(rnd(-20, tree.width() + 20), rnd(-20, tree.height() + 20)); };
            // A gesture of presses and moves ending with a release, Esc or a right click.
            auto gesture = [&](TMouseButton button, TPoint from) {
                tree.MouseDown(button, TShiftState(), from.x, from.y);
                for (int i = rnd(1, 5); i > 0; --i) {
                    const TPoint p = rnd(0, 2) == 0 ? anywhere() : TPoint(from.x + rnd(-60, 60), from.y + rnd(-10, 10));
                    tree.MouseMove(button == mbLeft ? TShiftState(ssLeft) : TShiftState(), p.x, p.y);
                    if (rnd(0, 3) == 0)
                        fake.clock.Advance(rnd(0, 600));
                }
                const TPoint end = anywhere();
                switch (rnd(0, 4)) {
                case 0: { Word esc = VK_ESCAPE; tree.KeyDown(esc, TShiftState()); break; }
                case 1: tree.MouseDown(mbRight, TShiftState(), end.x, end.y); break;
                default: break;
                }
                tree.MouseUp(button, TShiftState(), end.x, end.y);
                if (tree.IsFullScrolling()) {
                    Word esc = VK_ESCAPE;
                    tree.KeyDown(esc, TShiftState());
                }
            };
            auto headerPoint = [&] {
                TuxTreeListDrawInfo info;
                tree.CalcDrawInfo(info);
                const bool band = !info.Bands.empty() && rnd(0, 1);
                const TRect r = band ? info.Bands[size_t(rnd(0, int(info.Bands.size()) - 1))].BandRect
                    : info.Headers.empty() ? TRect(0, 0, 1, 1) : info.Headers[size_t(rnd(0, int(info.Headers.size()) - 1))].HeaderRect;
                return TPoint(rnd(r.left, std::max(r.left, r.right - 1)), rnd(r.top, std::max(r.top, r.bottom - 1)));
            };
            try {
                switch (op) {
                case 0: case 1: {
                    const TShiftState shift = rnd(0, 3) == 0 ? TShiftState(ssShift) : TShiftState();
                    tree.MouseDown(mbLeft, shift, x, y);
                    tree.MouseUp(mbLeft, shift, x, y);
                    break;
                }
                case 2: {
                    // A press, a drag anywhere and a release anywhere.
                    tree.MouseDown(mbLeft, TShiftState(), x, y);
                    for (int i = 0; i < 3; ++i)
                        tree.MouseMove(TShiftState(ssLeft), rnd(-20, tree.width() + 20), rnd(-20, tree.height() + 20));
                    tree.MouseUp(mbLeft, TShiftState(), rnd(-20, tree.width() + 20), rnd(-20, tree.height() + 20));
                    break;
                }
                case 3: tree.MouseMove(TShiftState(), x, y); break;
                case 4: tree.MouseDown(mbRight, TShiftState(), x, y); tree.MouseUp(mbRight, TShiftState(), x, y); break;
                case 5: {
                    const Word keys[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_TAB, VK_ESCAPE};
                    const TShiftState shifts[] = {TShiftState(), TShiftState(ssShift), TShiftState(ssCtrl)};
                    tree.SendKey(keys[rnd(0, 9)], shifts[rnd(0, 2)]);
                    break;
                }
                case 6: tree.SendKey(0, TShiftState(), QChar(QLatin1Char("abcAB+-*"[rnd(0, 7)]))); break;
                case 7: if (any) any->Expand(rnd(0, 1)); break;
                case 8: if (any) any->Collapse(rnd(0, 1)); break;
                case 9: addNode(); break;
                case 10: if (any && rnd(0, 1)) delete any; break;
                case 11: tree.SortNodes(-1, rnd(0, 1), rnd(0, 1)); break;
                case 12: tree.ShowEditor(); break;
                case 13: tree.EndEditing(); break;
                case 14: tree.SaveToIniFile(ini); break;
                case 15: tree.LoadFromIniFile(ini); break;
                case 16: tree.SaveToFile(data); break;
                case 17: if (QFile::exists(data)) tree.LoadFromFile(data); break;
                case 18: tree.resize(rnd(60, 320), rnd(40, 240)); break;
                case 19: tree.SetTopIndex(rnd(0, 30)); break;
                case 20: tree.SetOptions(tree.GetOptions().with(aoMultiSelect).with(aoExtMultiSelect)); break;
                case 21: tree.SetOptions(tree.GetOptions().without(aoRowSelect)); break;
                case 22: case 23: gesture(mbLeft, headerPoint()); break;     // header and band drags
                case 24: {
                    acceptDrop = rnd(0, 3) != 0;
                    const TRect cell = any ? tree.GetCellRect(any, 0) : TRect();
                    gesture(mbLeft, any ? TPoint(cell.left + 8, cell.top + 4) : anywhere());
                    break;
                }
                case 25: gesture(mbMiddle, TPoint(x, y)); break;             // full scrolling
                case 26: {
                    if (tree.IsCustomizing() && rnd(0, 1)) {
                        tree.CustomizeForm()->close();
                        break;
                    }
                    tree.ColumnsCustomizing();
                    if (TCustomizeForm *box = tree.CustomizeForm()) {
                        TuxCustomizingListBox *list = box->HeadersListBox();
                        if (box->BandsListBox() && rnd(0, 1))
                            list = box->BandsListBox();
                        if (list && list->Count() > 0) {
                            list->SetItemIndex(rnd(0, list->Count() - 1));
                            const TRect item = list->ItemRect(list->ItemIndex());
                            list->MouseDown(mbLeft, TShiftState(), item.left + 5, item.top + 2);
                            const TPoint to = list->ScreenToClient(tree.ClientToScreen(anywhere()));
                            list->MouseMove(TShiftState(ssLeft), to.x, to.y);
                            list->MouseUp(mbLeft, TShiftState(), to.x, to.y);
                        }
                    }
                    break;
                }
                case 27: {
                    switch (rnd(0, 3)) {
                    case 0: tree.SetShowBands(!tree.ShowBands()); break;
                    case 1: tree.SetOptions(tree.GetOptions().with(aoExtCustomizing)); break;
                    case 2: tree.SetOptionsEx(tree.GetOptionsEx().with(aoMouseScroll)); break;
                    default: tree.SetOptions(tree.GetOptions().with(aoAutoWidth)); break;
                    }
                    break;
                }
                }
            } catch (const Exception &) {
                // A refused value or a bad file is reported; the control stays usable.
            }
            fake.clock.Advance(rnd(0, 700));
            if (tree.State() == tsEditing && rnd(0, 1))
                tree.EndEditing();
            SCOPED_TRACE("op " + std::to_string(op));
            checkInvariants(tree);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}
