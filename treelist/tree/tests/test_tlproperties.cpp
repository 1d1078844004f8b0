// Colour properties, behaviour queries and the entry points of the layout store.
#include "tltestutil.h"

#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records where the layout store asks for the layout and writes one value.
class StoreTree : public TCustomuxTreeListControl
{
public:
    using TCustomuxTreeListControl::TCustomuxTreeListControl;
    QStringList loads, saves;
    int loadedValue = 0;
    void LoadLayout(TuxRegIniWrapper &store, const QString &path) override
    {
        loads << path;
        loadedValue = store.ReadInteger(path, QStringLiteral("BandRowCount"), -1);
    }
    void SaveLayout(TuxRegIniWrapper &store, const QString &path) override
    {
        saves << path;
        store.WriteInteger(path, QStringLiteral("BandRowCount"), 3);
    }
};

} // namespace

TEST(TreeListProperties, ColoursHaveTheirDefaultsAndRepaint)
{
    TCustomuxTreeListControl tree;
    EXPECT_EQ(tree.Color(), clWindow);
    EXPECT_EQ(tree.BandColor(), clBtnFace);
    EXPECT_EQ(tree.HeaderColor(), clBtnFace);
    EXPECT_EQ(tree.GroupNodeColor(), clBtnFace);
    EXPECT_EQ(tree.GroupNodeTextColor(), clNone);
    EXPECT_EQ(tree.HighlightColor(), clHighlight);
    EXPECT_EQ(tree.HighlightTextColor(), clHighlightText);
    EXPECT_EQ(tree.HideSelectionColor(), clBtnFace);
    EXPECT_EQ(tree.HideSelectionTextColor(), clBtnText);
    EXPECT_EQ(tree.RowFooterColor(), cl3DLight);
    EXPECT_EQ(tree.RowFooterTextColor(), clWindowText);
    EXPECT_EQ(tree.FixedBandLineColor(), clWindowFrame);
    EXPECT_EQ(tree.GridLineColor(), clNone);
    EXPECT_EQ(tree.TreeLineColor(), clGrayText);
    EXPECT_EQ(tree.AutoSearchColor, clNone);
    EXPECT_EQ(tree.AutoSearchTextColor, clNone);

    EXPECT_EQ(tree.GetActualGridLineColor(), clBtnShadow) << "clNone: the computed default";
    tree.SetGridLineColor(clRed);
    EXPECT_EQ(tree.GetActualGridLineColor(), clRed);

    // A new header colour shows at the next paint.
    tree.resize(200, 100);
    tree.CreateColumn()->SetCaption(QStringLiteral("Spalte"));
    tree.SetHeaderColor(clLime);
    const QImage image = tree.PaintToImage();
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    ASSERT_EQ(info.Headers.size(), 1u);
    const TRect r = info.Headers[0].HeaderRect.Inflated(-3, -3);
    int lime = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            lime += QColor(image.pixel(x, y)) == QColor(Qt::green);
    EXPECT_GT(lime, r.Width() * r.Height() / 2);
}

TEST(TreeListProperties, BehaviourQueriesReadTheirOptions)
{
    TCustomuxTreeListControl tree;
    EXPECT_TRUE(tree.IsUseBitmap());
    EXPECT_TRUE(tree.IsDragScroll());
    EXPECT_TRUE(tree.IsDragExpand());
    EXPECT_FALSE(tree.IsDrawEndEllipsis());
    EXPECT_FALSE(tree.IsEnterThrough());

    tree.SetOptionsEx(tree.GetOptionsEx().with(aoEnterThrough));
    EXPECT_FALSE(tree.IsEnterThrough()) << "only together with aoEnterShowEditor";
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoEnterShowEditor));
    EXPECT_TRUE(tree.IsEnterThrough());

    // Middle-button scrolling needs row selection or no editing.
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoMouseScroll));
    EXPECT_TRUE(tree.IsMouseScroll());
    tree.SetOptions(tree.GetOptions().without(aoRowSelect));
    EXPECT_FALSE(tree.IsMouseScroll());
    tree.SetOptions(tree.GetOptions().without(aoEditing));
    EXPECT_TRUE(tree.IsMouseScroll());

    // Dragging a column between bands of which one keeps its own columns.
    tree.Bands().Add();
    tree.Bands().Add();
    TuxTreeListColumn *a = tree.CreateColumn();
    TuxTreeListColumn *b = tree.CreateColumn();
    b->SetBandIndex(1);
    EXPECT_FALSE(tree.IsOwnColumnsBandChange(a->GetIndex(), 1, -1));
    tree.Bands().GetItem(1)->SetOnlyOwnColumns(true);
    EXPECT_TRUE(tree.IsOwnColumnsBandChange(a->GetIndex(), 1, -1));
    EXPECT_TRUE(tree.IsOwnColumnsBandChange(a->GetIndex(), 2, b->GetIndex())) << "the target column's band counts";
    EXPECT_FALSE(tree.IsOwnColumnsBandChange(a->GetIndex(), 2, -1));
}

TEST(TreeListProperties, LayoutStoreSectionsAndKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetRegistryFolder(dir.path());
    struct Restore { ~Restore() { SetRegistryFolder(QString()); } } restore;

    // Ini file: the section is "_" + the name without a form, form + "_" + name on one.
    StoreTree tree;
    tree.setObjectName(QStringLiteral("Liste"));
    const QString iniName = dir.filePath(QStringLiteral("layout.ini"));
    tree.LoadFromIniFile(iniName);
    EXPECT_EQ(tree.loads, QStringList{QStringLiteral("_Liste")});
    EXPECT_EQ(tree.loadedValue, -1) << "a missing file reads the defaults";

    QWidget form;
    form.setObjectName(QStringLiteral("Hauptfenster"));
    StoreTree onForm(&form);
    onForm.setObjectName(QStringLiteral("Liste"));
    onForm.SaveToIniFile(iniName);
    EXPECT_EQ(onForm.saves, QStringList{QStringLiteral("Hauptfenster_Liste")});
    EXPECT_EQ(TMemIniFile(iniName).ReadInteger(QStringLiteral("Hauptfenster_Liste"), QStringLiteral("BandRowCount"), 0), 3)
        << "saving writes the file";
    onForm.IniSectionName = QStringLiteral("Dokumente");
    onForm.LoadFromIniFile(iniName);
    EXPECT_EQ(onForm.loads.last(), QStringLiteral("Dokumente"));

    // A control that lost its form saves under the remembered form name.
    QWidget oldForm;
    oldForm.setObjectName(QStringLiteral("Alt"));
    StoreTree orphan;
    orphan.setObjectName(QStringLiteral("Liste"));
    orphan.setParent(&oldForm);
    orphan.setParent(nullptr);
    orphan.SaveToIniFile(iniName);
    EXPECT_EQ(orphan.saves.last(), QStringLiteral("Alt_Liste"));

    // Registry: a missing key changes nothing and creates nothing.
    const QString key = QStringLiteral("Software\\Quarvo\\Test\\Liste");
    tree.LoadFromRegistry(key);
    EXPECT_EQ(tree.loads.size(), 1) << "no layout read for a missing key";
    EXPECT_FALSE(TRegistry().KeyExists(key));
    tree.SaveToRegistry(key);
    EXPECT_EQ(tree.saves.last(), key);
    tree.LoadFromRegistry(key);
    EXPECT_EQ(tree.loads.last(), key);
    EXPECT_EQ(tree.loadedValue, 3);
}

TEST(TreeListProperties, HeaderButtonAreasGlyphsAndClickActivation)
{
    class ButtonColumn : public TuxTreeListColumn
    {
    public:
        bool NeedShowButton(bool defaultValue) const override { return defaultValue; }
    };
    TCustomuxTreeListControl tree;
    tree.resize(300, 150);
    TuxTreeListColumn *first = tree.CreateColumn();
    first->SetWidth(100);
    auto *second = new ButtonColumn();
    tree.AddColumn(second);
    second->SetWidth(100);
    TuxTreeListDrawInfo info;
    tree.CalcDrawInfo(info);
    ASSERT_EQ(info.Headers.size(), 2u);
    const TRect h = info.Headers[1].HeaderRect;
    const int y = (h.top + h.bottom) / 2;

    struct Case
    {
        int x;
        int part;
    };
    const Case cases[] = {{h.left + 5, 1}, {h.right - 2 - 15, 2}, {h.right - 3, 2}, {h.right - 2 - 16, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x - h.left);
        int part = -1;
        EXPECT_TRUE(tree.IsOnHeaderButton(QPoint(c.x, y), part, second->GetIndex()));
        EXPECT_EQ(part, c.part);
    }
    int part = -1;
    EXPECT_FALSE(tree.IsOnHeaderButton(QPoint(h.left + 5, y), part, first->GetIndex())) << "another column's header";
    EXPECT_EQ(part, 0);
    second->SetDisableFilter(true);
    EXPECT_FALSE(tree.IsOnHeaderButton(QPoint(h.left + 5, y), part, second->GetIndex()))
        << "a column without filter button is no header button";
    EXPECT_EQ(tree.GetHeaderButtonState(second->GetIndex()), 0);

    // Header glyphs travel with Assign and show in the header.
    QImage glyph(8, 8, QImage::Format_RGB32);
    glyph.fill(Qt::red);
    EXPECT_FALSE(tree.HasHeaderGlyph(first->GetIndex()));
    first->SetHeaderGlyph(glyph);
    EXPECT_TRUE(tree.HasHeaderGlyph(first->GetIndex()));
    second->Assign(*first);
    EXPECT_EQ(tree.GetHeaderGlyph(second->GetIndex()), glyph);
    const QImage image = tree.PaintToImage();
    const TRect h0 = info.Headers[0].HeaderRect;
    int red = 0;
    for (int yy = h0.top; yy < h0.bottom; ++yy)
        for (int x = h0.left; x < h0.left + 16; ++x)
            red += QColor(image.pixel(x, yy)) == QColor(Qt::red);
    EXPECT_EQ(red, 64);

    // A click activates the editor only with aoShowButtonAlways, then as the column says.
    EXPECT_FALSE(tree.CanClickActivateEditor(QPoint(), second->GetIndex(), true));
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoShowButtonAlways));
    EXPECT_TRUE(tree.CanClickActivateEditor(QPoint(), second->GetIndex(), true));
    EXPECT_FALSE(tree.CanClickActivateEditor(QPoint(), second->GetIndex(), false));
    EXPECT_FALSE(tree.CanClickActivateEditor(QPoint(), first->GetIndex(), true)) << "the base column shows no button";
    EXPECT_TRUE(tree.CanClickActivateEditor(QPoint(), -1, false));
}

// A column's index follows every change of the column list: the place it was
// found at last is only a guess to check, also for a column taken out (and
// put into another control) or moved.
TEST(TreeListProperties, ColumnIndexFollowsRemovalsMovesAndOtherControls)
{
    TCustomuxTreeListControl tree, other;
    std::vector<TuxTreeListColumn *> c;
    for (int i = 0; i < 4; ++i)
        c.push_back(tree.CreateColumn());
    const auto indexes = [&] {
        std::vector<int> out;
        for (TuxTreeListColumn *column : c)
            out.push_back(tree.IndexOfColumn(column));
        return out;
    };
    EXPECT_EQ(indexes(), (std::vector<int>{0, 1, 2, 3}));
    c[3]->SetIndex(0);
    EXPECT_EQ(indexes(), (std::vector<int>{1, 2, 3, 0})) << "the last moved to the front";
    tree.RemoveColumn(c[0]);
    EXPECT_EQ(indexes(), (std::vector<int>{-1, 1, 2, 0})) << "the first taken out";
    EXPECT_EQ(c[0]->GetIndex(), -1);
    other.CreateColumn();
    other.AddColumn(c[0]);
    EXPECT_EQ(other.IndexOfColumn(c[0]), 1);
    EXPECT_EQ(tree.IndexOfColumn(c[0]), -1) << "a column of another control at a place this one has";
    c[1]->SetIndex(2);
    EXPECT_EQ(indexes(), (std::vector<int>{-1, 2, 1, 0}));
    EXPECT_EQ(tree.IndexOfColumn(nullptr), -1);
}
