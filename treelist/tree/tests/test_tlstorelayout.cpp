// The layout store: what is written for the control, its bands and columns,
// reading it back into a changed control, the sections of other controls on
// the same form, and values that cannot be read.
#include "tltestutil.h"
#include "treelist/tree/tltreelist.h"

#include "platform/runtime/inifile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two bands and three named columns: Name and Typ in the first band, Datum in the second.
struct LayoutTree
{
    TCustomuxTreeListControl tree;

    LayoutTree()
    {
        tree.resize(400, 200);
        tree.BeginUpdate();
        tree.Bands().Add();
        tree.Bands().Add();
        int i = 0;
        for (const char *name : {"Name", "Typ", "Datum"}) {
            TuxTreeListColumn *c = tree.CreateColumn();
            c->SetName(QString::fromLatin1(name));
            c->SetCaption(QString::fromLatin1(name));
            c->SetWidth(60 + 10 * i);
            c->SetBandIndex(i == 2 ? 1 : 0);
            ++i;
        }
        tree.EndUpdate();
    }
    QString columnNames() const
    {
        QStringList names;
        for (int i = 0; i < tree.GetColumnCount(); ++i)
            names << tree.GetColumn(i)->Name();
        return names.join(QLatin1Char(' '));
    }
    TuxTreeListBand *bandById(int id)
    {
        for (int i = 0; i < tree.Bands().Count(); ++i)
            if (tree.Bands().GetItem(i)->ID() == id)
                return tree.Bands().GetItem(i);
        return nullptr;
    }
    QString bandIds() const
    {
        QStringList ids;
        for (int i = 0; i < tree.Bands().Count(); ++i)
            ids << QString::number(tree.Bands().GetItem(i)->ID());
        return ids.join(QLatin1Char(' '));
    }
};

} // namespace

TEST(TreeListLayoutStore, ChangesComeBackFromTheIniFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    LayoutTree t;
    t.tree.IniSectionName = QStringLiteral("Akten");
    t.tree.SetShowGrid(true);
    t.tree.GetColumn(1)->SetWidth(95);
    t.tree.GetColumn(2)->SetSorted(csDown);
    t.tree.SaveToIniFile(file);
    const QString savedOrder = t.columnNames(), savedBands = t.bandIds();

    // The user rearranges everything, then the stored layout is loaded.
    t.tree.SetShowGrid(false);
    t.tree.GetColumn(1)->SetWidth(30);
    t.tree.GetColumn(0)->SetVisible(false);
    t.tree.GetColumn(2)->SetIndex(0);
    t.tree.GetColumn(1)->SetBandIndex(1);
    t.tree.Bands().GetItem(2)->SetIndex(0);
    t.tree.Bands().GetItem(1)->SetWidth(77);
    t.tree.LoadFromIniFile(file);
    EXPECT_TRUE(t.tree.ShowGrid());
    EXPECT_EQ(t.columnNames(), savedOrder);
    EXPECT_EQ(t.bandIds(), savedBands);
    EXPECT_TRUE(t.tree.ColumnByName(QStringLiteral("Name"))->Visible());
    EXPECT_EQ(t.tree.ColumnByName(QStringLiteral("Typ"))->Width(), 95);
    EXPECT_EQ(t.tree.ColumnByName(QStringLiteral("Typ"))->BandIndex(), 0);
    EXPECT_EQ(t.tree.ColumnByName(QStringLiteral("Datum"))->Sorted(), csDown);

    // What the file holds for the control and a column.
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("\\Akten"), QStringLiteral("ShowGrid"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("\\Akten\\Columns\\Typ"), QStringLiteral("Width"), QString()), QStringLiteral("95"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("\\Akten\\Columns\\Datum"), QStringLiteral("Sorted"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("\\Akten\\Band\\Band1"), QStringLiteral("Index"), QString()), QStringLiteral("1"));
}

TEST(TreeListLayoutStore, AutomaticHeaderRowsRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    LayoutTree t;
    t.tree.IniSectionName = QStringLiteral("Auto");
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoAutoHeaderPanelHeight));
    t.tree.SaveToIniFile(file);
    EXPECT_EQ(TMemIniFile(file).ReadString(QStringLiteral("\\Auto"), QStringLiteral("HeaderPanelRowCount"), QString()),
              QStringLiteral("-1"));
    t.tree.LoadFromIniFile(file);
    EXPECT_TRUE(t.tree.GetOptionsEx().contains(aoAutoHeaderPanelHeight));

    TMemIniFile ini(file);
    ini.WriteString(QStringLiteral("\\Auto"), QStringLiteral("HeaderPanelRowCount"), QStringLiteral("3"));
    ini.UpdateFile();
    t.tree.LoadFromIniFile(file);
    EXPECT_FALSE(t.tree.GetOptionsEx().contains(aoAutoHeaderPanelHeight));
    EXPECT_EQ(t.tree.HeaderPanelRowCount(), 3);
}

TEST(TreeListLayoutStore, SavingKeepsTheSectionsOfOtherControls)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("form.ini"));
    LayoutTree grid1, grid10;
    grid1.tree.IniSectionName = QStringLiteral("Form1_Grid1");
    grid10.tree.IniSectionName = QStringLiteral("Form1_Grid10");
    grid10.tree.GetColumn(0)->SetWidth(111);
    grid10.tree.SaveToIniFile(file);
    grid1.tree.SaveToIniFile(file);
    grid1.tree.GetColumn(0)->SetWidth(70);
    grid1.tree.SaveToIniFile(file);          // saving again replaces its own sections only

    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("\\Form1_Grid10\\Columns\\Name"), QStringLiteral("Width"), QString()),
              QStringLiteral("111"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("\\Form1_Grid1\\Columns\\Name"), QStringLiteral("Width"), QString()),
              QStringLiteral("70"));
    LayoutTree again;
    again.tree.IniSectionName = QStringLiteral("Form1_Grid10");
    again.tree.LoadFromIniFile(file);
    EXPECT_EQ(again.tree.ColumnByName(QStringLiteral("Name"))->Width(), 111);
}

TEST(TreeListLayoutStore, DamagedAndForeignEntriesChangeNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.ini"));
    {
        TMemIniFile ini(file);
        const QString s = QStringLiteral("\\Bad");
        ini.WriteString(s, QStringLiteral("BandRowCount"), QStringLiteral("viele"));
        ini.WriteString(s + QStringLiteral("\\Columns\\Typ"), QStringLiteral("Width"), QStringLiteral("breit"));
        ini.WriteString(s + QStringLiteral("\\Columns\\Typ"), QStringLiteral("Sorted"), QStringLiteral("7"));
        ini.WriteString(s + QStringLiteral("\\Columns\\Entfernt"), QStringLiteral("Width"), QStringLiteral("50"));
        ini.WriteString(s + QStringLiteral("\\Band\\Band0"), QStringLiteral("ID"), QStringLiteral("999"));
        ini.WriteString(s + QStringLiteral("\\Band\\Band7"), QStringLiteral("ID"), QStringLiteral("0"));
        ini.UpdateFile();
    }
    LayoutTree t;
    t.tree.IniSectionName = QStringLiteral("Bad");
    const QString before = t.tree.WriteFormText();
    t.tree.LoadFromIniFile(file);
    EXPECT_EQ(t.tree.WriteFormText().toStdString(), before.toStdString());
    EXPECT_EQ(t.tree.BandRowCount(), 1);
    // A missing file reads as defaults too.
    t.tree.LoadFromIniFile(dir.filePath(QStringLiteral("fehlt.ini")));
    EXPECT_EQ(t.tree.WriteFormText().toStdString(), before.toStdString());
}

TEST(TreeListLayoutStore, AColumnAddedSinceSavingKeepsItsValues)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    LayoutTree saved;
    saved.tree.IniSectionName = QStringLiteral("Akten");
    saved.tree.GetColumn(2)->SetIndex(0);                       // Datum Name Typ
    saved.tree.SaveToIniFile(file);

    // The program's next version has a fourth column.
    LayoutTree t;
    t.tree.IniSectionName = QStringLiteral("Akten");
    TuxTreeListColumn *added = t.tree.CreateColumn();
    added->SetName(QStringLiteral("Neu"));
    added->SetWidth(55);
    t.tree.GetColumn(0)->SetWidth(99);                         // Name's stored width comes back
    t.tree.LoadFromIniFile(file);
    EXPECT_EQ(t.columnNames(), QStringLiteral("Datum Name Typ Neu"));
    EXPECT_EQ(added->Width(), 55);
    EXPECT_EQ(t.tree.ColumnByName(QStringLiteral("Name"))->Width(), 60);
    EXPECT_TRUE(added->Visible());
    EXPECT_EQ(added->BandIndex(), 0);
}

TEST(TreeListLayoutStore, StoredBandOrderMovesOnlyBandsThatAreNotFixed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    LayoutTree saved;
    saved.tree.IniSectionName = QStringLiteral("Baender");
    saved.tree.Bands().GetItem(2)->SetIndex(0);                  // IDs 2 0 1
    ASSERT_EQ(saved.bandIds(), QStringLiteral("2 0 1"));
    saved.tree.SaveToIniFile(file);

    struct Case { int fixedId; TuxGridBandFixed fixed; const char *want; };
    const Case cases[] = {
        {-1, bfNone, "2 0 1"},
        {0, bfLeft, "0 2 1"},         // the left band stays first; the others in their stored order
        {2, bfRight, "0 1 2"},        // the right band stays last
    };
    for (const Case &c : cases) {
        LayoutTree t;
        t.tree.IniSectionName = QStringLiteral("Baender");
        if (c.fixedId >= 0)
            t.bandById(c.fixedId)->SetFixed(c.fixed);
        t.tree.LoadFromIniFile(file);
        EXPECT_EQ(t.bandIds(), QString::fromLatin1(c.want)) << c.fixedId;
        if (c.fixedId >= 0) {
            EXPECT_EQ(t.bandById(c.fixedId)->Fixed(), c.fixed) << c.fixedId;
        }
    }
}

TEST(TreeListLayoutStore, SortMarksOfAStandAloneTreeList)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    auto build = [](TuxTreeList &tree) {
        tree.IniSectionName = QStringLiteral("Liste");
        for (const char *name : {"Name", "Typ", "Datum"})
            tree.CreateColumn()->SetName(QString::fromLatin1(name));
        for (const char *text : {"b", "c", "a"})
            addNamed(tree, nullptr, QString::fromLatin1(text))->SetString(1, QStringLiteral("x"));
    };
    auto marks = [](TuxTreeList &tree) {
        QString s;
        for (int i = 0; i < tree.GetColumnCount(); ++i)
            s += QLatin1Char("-vu"[tree.GetColumn(i)->Sorted()]);
        return s;
    };
    {
        TuxTreeList saved;
        build(saved);
        saved.SetOptionsEx(saved.GetOptionsEx().with(aoMultiSort));
        saved.GetColumn(1)->SetSorted(csDown);                 // Typ first, then Name
        saved.GetColumn(0)->SetSorted(csUp);
        ASSERT_EQ(marks(saved), QStringLiteral("uv-"));
        saved.SaveToIniFile(file);
    }
    struct Case { bool multiSort; const char *want; };
    const Case cases[] = {
        {false, "-v-"},     // each loaded mark clears the others: the last one loaded stays
        {true, "uv-"},      // all stay, ordered by their stored order: Typ first
    };
    for (const Case &c : cases) {
        TuxTreeList t;
        build(t);
        t.SetOptions(t.GetOptions().with(aoAutoSort));
        if (c.multiSort)
            t.SetOptionsEx(t.GetOptionsEx().with(aoMultiSort));
        t.LoadFromIniFile(file);
        EXPECT_EQ(marks(t), QString::fromLatin1(c.want)) << c.multiSort;
        ASSERT_NE(t.GetSortColumn(), nullptr);
        EXPECT_EQ(t.GetSortColumn()->Name(), QStringLiteral("Typ")) << c.multiSort;
        if (c.multiSort) {
            ASSERT_EQ(t.GetSortedColumnCount(), 2);
            EXPECT_EQ(t.GetSortedColumn(1)->Name(), QStringLiteral("Name"));
        }
    }
}
