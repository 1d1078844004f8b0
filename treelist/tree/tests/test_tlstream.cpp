// Form text of the tree list's bands and columns: what is stored, reading it
// back, column classes, owners and child order, bad texts, the owner form.
#include "tltestutil.h"
#include "treelist/tree/tlstream.h"
#include "treelist/tree/tlcolumnkindsstream.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

// A column class of a program with a property of its own.
class RatingColumn : public TuxTreeListColumn
{
public:
    int Stars = 3;
};

void registerRating()
{
    RegisterTreeListColumnClass<RatingColumn>(
        QStringLiteral("TRatingColumn"),
        [](const TuxTreeListColumn &c, TuxFormProperties &p) {
            const int stars = static_cast<const RatingColumn &>(c).Stars;
            if (stars != 3)
                p.emplace_back(QStringLiteral("Stars"), TuxFormValue::Integer(stars));
        },
        [](TuxTreeListColumn &c, const QString &name, const TuxFormValue &v) {
            if (name != QLatin1String("Stars"))
                return false;
            static_cast<RatingColumn &>(c).Stars = v.AsInteger();
            return true;
        });
}

QStringList captions(const TCustomuxTreeListControl &tree)
{
    QStringList list;
    for (int i = 0; i < tree.GetColumnCount(); ++i)
        list << tree.GetColumn(i)->Caption();
    return list;
}

} // namespace

TEST(TreeListStream, OnlyStoredValuesAreWritten)
{
    TCustomuxTreeListControl tree;
    tree.ControlName = QStringLiteral("TreeList1");
    TuxTreeListColumn *c = tree.CreateColumn();
    c->SetName(QStringLiteral("TreeList1Column1"));
    c->SetWidth(100);   // the default width: stays unassigned
    EXPECT_EQ(tree.WriteFormText(),
              QStringLiteral("object TreeList1: TCustomuxTreeListControl\n"
                             "  Bands = <\n"
                             "    item\n"
                             "    end>\n"
                             "  object TreeList1Column1: TuxTreeListColumn\n"
                             "    BandIndex = 0\n"
                             "    RowIndex = 0\n"
                             "  end\n"
                             "end\n"));

    c->SetCaption(QStringLiteral("O'Neil\nx"));
    c->SetWidth(120);
    c->SetReadOnly(false);             // assigned, but equal to the default
    c->SetColor(tree.Color());         // the same: not stored
    c->SetSorted(csDown);
    tree.Bands().GetItem(0)->SetCaption(QStringLiteral("Adresse"));
    tree.Bands().GetItem(0)->SetWidth(300);
    const QString text = tree.WriteFormText();
    EXPECT_TRUE(text.contains(QStringLiteral("      Caption = 'Adresse'\n      Width = 300\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    Caption = 'O''Neil'#10'x'\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    Sorted = csDown\n    Width = 120\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("ReadOnly")));
    EXPECT_FALSE(text.contains(QStringLiteral("Color")));
    EXPECT_FALSE(text.contains(QStringLiteral("SortedOrder")));   // one sorted column

    // The sort position only with multi-sorting and several sorted columns;
    // the header row count only while it is not computed automatically.
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoMultiSort));
    TuxTreeListColumn *d = tree.CreateColumn();
    d->SetSorted(csUp);
    tree.SetHeaderPanelRowCount(3);
    d->SetRowIndex(2);
    const QString multi = tree.WriteFormText();
    EXPECT_EQ(multi.count(QStringLiteral("SortedOrder = ")), 2);
    EXPECT_TRUE(multi.contains(QStringLiteral("  HeaderPanelRowCount = 3\n")));
    EXPECT_TRUE(multi.contains(QStringLiteral("    StoredRowIndex = 1\n")));   // the empty row 1 was closed up
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoAutoHeaderPanelHeight));
    EXPECT_FALSE(tree.WriteFormText().contains(QStringLiteral("HeaderPanelRowCount")));
}

TEST(TreeListStream, ReadingGivesTheSameLayout)
{
    registerRating();
    TCustomuxTreeListControl tree;
    tree.ControlName = QStringLiteral("TreeList1");
    tree.resize(500, 200);
    tree.BeginUpdate();
    tree.SetOptionsEx(tree.GetOptionsEx().with(aoMultiSort));
    tree.Bands().Add();
    tree.Bands().Add();
    TuxTreeListBand *left = tree.Bands().GetItem(0);
    left->SetCaption(QStringLiteral("Links"));
    left->SetFixed(bfLeft);
    left->SetMinWidth(40);
    left->SetDisableDragging(true);
    tree.Bands().GetItem(1)->SetWidth(180);
    tree.Bands().GetItem(2)->SetVisible(false);
    tree.SetBandRowCount(2);
    tree.SetHeaderPanelRowCount(2);
    TuxTreeListColumn *name = tree.CreateColumn();
    name->SetCaption(QStringLiteral("Name"));
    name->SetAlignment(taCenter);
    name->SetWidth(140);
    QFont bold(QStringLiteral("Arial"), 11);
    bold.setBold(true);
    name->SetFont(bold);
    name->SetColor(clInfoBk);
    QImage glyph(8, 6, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    glyph.setPixel(2, 3, qRgba(200, 10, 10, 255));
    name->SetHeaderGlyph(glyph);
    auto *mask = tree.CreateColumnOf<TuxTreeListMaskColumn>();
    mask->SetCaption(QStringLiteral("PLZ"));
    mask->EditMask = QStringLiteral("00000;1;_");
    mask->SetBandIndex(1);
    mask->SetPasswordChar(QLatin1Char('*'));
    mask->SetSorted(csUp);
    auto *rating = tree.CreateColumnOf<RatingColumn>();
    rating->Stars = 5;
    rating->SetBandIndex(1);
    mask->SetRowIndex(1);   // below the rating column
    rating->SetDisableEditor(true);
    rating->SetMaxLength(4);
    rating->SetVertAlignment(tlCenter);
    name->SetSorted(csDown);
    tree.EndUpdate();
    const QString text = tree.WriteFormText();

    TCustomuxTreeListControl copy;
    copy.resize(500, 200);
    copy.SetOptionsEx(copy.GetOptionsEx().with(aoMultiSort));
    copy.ReadFormText(text);
    EXPECT_EQ(copy.WriteFormText().toStdString(), text.toStdString());
    EXPECT_FALSE(copy.IsLoading());
    ASSERT_EQ(copy.GetColumnCount(), 3);
    EXPECT_EQ(captions(copy), (QStringList{"Name", "PLZ", QString()}));
    EXPECT_EQ(copy.Bands().Count(), 3);
    EXPECT_EQ(copy.Bands().GetItem(0)->Fixed(), bfLeft);
    EXPECT_TRUE(copy.Bands().GetItem(0)->DisableDragging());
    EXPECT_FALSE(copy.DefaultLayout());
    EXPECT_EQ(copy.BandRowCount(), 2);
    EXPECT_EQ(copy.GetColumn(0)->Font(), bold);
    EXPECT_EQ(copy.GetColumn(0)->Color(), clInfoBk);
    EXPECT_EQ(copy.GetColumn(0)->HeaderGlyph().convertToFormat(QImage::Format_ARGB32), glyph);
    EXPECT_TRUE(copy.GetColumn(1)->HeaderGlyph().isNull());
    auto *maskCopy = dynamic_cast<TuxTreeListMaskColumn *>(copy.GetColumn(1));
    ASSERT_NE(maskCopy, nullptr);
    EXPECT_EQ(maskCopy->EditMask, QStringLiteral("00000;1;_"));
    EXPECT_EQ(maskCopy->RowIndex(), 1);
    auto *ratingCopy = dynamic_cast<RatingColumn *>(copy.GetColumn(2));
    ASSERT_NE(ratingCopy, nullptr);
    EXPECT_EQ(ratingCopy->Stars, 5);
    // The sorted columns come back in their stored order.
    ASSERT_EQ(copy.GetSortedColumnCount(), 2);
    EXPECT_EQ(copy.GetSortedColumn(0), maskCopy);
    EXPECT_EQ(copy.GetSortedColumn(1), copy.GetColumn(0));
    // The layout is that of the original.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy.GetColumnDisplayWidth(i), tree.GetColumnDisplayWidth(i)) << i;
}

TEST(TreeListStream, LoadingNormalizesRows)
{
    // Columns in rows 0 and 2 of a band with row 1 empty end in rows 0 and 1.
    TCustomuxTreeListControl tree;
    tree.ReadFormText(QStringLiteral("object T: TCustomuxTreeListControl\n"
                                     "  HeaderPanelRowCount = 3\n"
                                     "  object A: TuxTreeListColumn\n    RowIndex = 0\n  end\n"
                                     "  object B: TuxTreeListColumn\n    RowIndex = 2\n    BandIndex = 7\n  end\n"
                                     "end\n"));
    ASSERT_EQ(tree.GetColumnCount(), 2);
    EXPECT_EQ(tree.GetColumn(1)->RowIndex(), 1);
    EXPECT_EQ(tree.GetColumn(1)->BandIndex(), 0);   // beyond the bands: the last band
    EXPECT_EQ(tree.GetBandRowCount(0), 2);
    EXPECT_EQ(tree.GetColumn(0)->Name(), QStringLiteral("A"));
    EXPECT_FALSE(tree.DefaultLayout());   // more than one header row
}

namespace {

// Classes of their own for the registry's test, each a type of its own.
template <int N> class NumberedColumn : public TuxTreeListColumn
{
};

template <int... N> void registerNumbered(std::integer_sequence<int, N...>)
{
    (RegisterTreeListColumnClass<NumberedColumn<N>>(QStringLiteral("TNumberedColumn%1").arg(N)), ...);
}

} // namespace

TEST(TreeListStream, ColumnClassesAreRegisteredAndFoundWithoutAWalkOverTheOthers)
{
    // A program registers a few dozen classes at its start and its form
    // texts find them by name, its columns by type: each finds its own
    // class without comparing the others.
    const quint64 before = ColumnClassesExamined();
    registerNumbered(std::make_integer_sequence<int, 40>());
    EXPECT_EQ(ColumnClassesExamined() - before, 0u) << "each new name is registered without comparing the others";

    const quint64 found = ColumnClassesExamined();
    const TuxColumnClassInfo *byName = FindTreeListColumnClass(QStringLiteral("tnumberedcolumn39"));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->Name, QStringLiteral("TNumberedColumn39"));
    const NumberedColumn<38> column;
    const TuxColumnClassInfo *byType = FindTreeListColumnClass(column);
    ASSERT_TRUE(byType);
    EXPECT_EQ(byType->Name, QStringLiteral("TNumberedColumn38"));
    EXPECT_FALSE(FindTreeListColumnClass(QStringLiteral("TNumberedColumn40")));
    EXPECT_EQ(ColumnClassesExamined() - found, 2u);

    // A name registered again replaces its class, found by the new type.
    RegisterTreeListColumnClass<NumberedColumn<100>>(QStringLiteral("TNUMBEREDCOLUMN5"));
    const TuxColumnClassInfo *replaced = FindTreeListColumnClass(QStringLiteral("TNumberedColumn5"));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->Name, QStringLiteral("TNUMBEREDCOLUMN5"));
    EXPECT_EQ(FindTreeListColumnClass(NumberedColumn<100>()), replaced);
    EXPECT_FALSE(FindTreeListColumnClass(NumberedColumn<5>()));
    std::unique_ptr<TuxTreeListColumn> made(replaced->Create());
    EXPECT_TRUE(dynamic_cast<NumberedColumn<100> *>(made.get()));
}

TEST(TreeListStream, BadTextsLeaveTheControlAsItWas)
{
    struct Case { const char *text; const char *message; };
    const Case cases[] = {
        {"", "Ungültiges Stream-Format (Zeile 1)"},
        {"object T: TCustomuxTreeListControl\n", "Ungültiges Stream-Format (Zeile 2)"},
        {"object T: TCustomuxTreeListControl\n  Bands = <\n    item\n  end\nend\n", "Ungültiges Stream-Format (Zeile 5)"},
        {"object T: X\n  Caption = 'open\nend\n", "Ungültiges Stream-Format (Zeile 2)"},
        {"object T: X\n  Colour = 3\nend\n", "Eigenschaft Colour existiert nicht"},
        {"object T: X\n  BandRowCount = 'zwei'\nend\n", "Ungültiger Eigenschaftswert"},
        {"object T: X\n  BandRowCount = 99999999999\nend\n", "Ungültiger Eigenschaftswert"},
        {"object T: X\n  object C: TNoSuchColumn\n  end\nend\n", "Klasse TNoSuchColumn nicht gefunden"},
        {"object T: X\n  object C: TuxTreeListColumn\n    Sorted = csSideways\n  end\nend\n", "Ungültiger Eigenschaftswert"},
        {"object T: X\n  object C: TuxTreeListColumn\n    Font.Size = -3\n  end\nend\n", "Ungültiger Eigenschaftswert"},
        {"object T: X\n  object C: TuxTreeListColumn\n    Color = -1\n  end\nend\n", "Ungültiger Eigenschaftswert"},
        {"object T: X\n  object C: TuxTreeListColumn\n    HeaderGlyph.Data = 'kein Bild'\n  end\nend\n", "Ungültiger Eigenschaftswert"},
        {"object T: X\n  object C: TuxTreeListColumn\n    EditMask = '0'\n  end\nend\n", "Eigenschaft EditMask existiert nicht"},
        {"object T: X\n  object C: TuxTreeListColumn\n  end\n  object C: TuxTreeListColumn\n  end\nend\n",
         "Eine Komponente mit der Bezeichnung C existiert bereits."},
        {"object T: X\n  Bands = <\n    item\n      Wide = 3\n    end>\nend\n", "Eigenschaft Wide existiert nicht"},
    };
    TCustomuxTreeListControl tree;
    tree.resize(300, 100);
    tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
    tree.CreateColumn()->SetCaption(QStringLiteral("Typ"));
    tree.Bands().GetItem(0)->SetWidth(280);
    const QString before = tree.WriteFormText();
    for (const Case &c : cases) {
        try {
            tree.ReadFormText(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EReadError &e) {
            EXPECT_EQ(e.message().toStdString(), c.message) << c.text;
        }
        EXPECT_EQ(tree.WriteFormText().toStdString(), before.toStdString()) << c.text;
        EXPECT_FALSE(tree.IsLoading());
    }
    // Still usable.
    tree.Add()->SetString(1, QStringLiteral("x"));
    EXPECT_EQ(tree.GetCellText(tree.GetFirstNode(), 1), QStringLiteral("x"));
    EXPECT_EQ(captions(tree), (QStringList{"Name", "Typ"}));
}

TEST(TreeListStream, OwnersDecideWhichColumnsAreWritten)
{
    QWidget form;
    TCustomuxTreeListControl tree;
    TuxTreeListColumn *own = tree.CreateColumn();
    TuxTreeListColumn *formColumn = tree.CreateColumn();
    formColumn->SetOwner(&form);
    auto children = [&](const QObject *root) {
        std::vector<TuxTreeListColumn *> list;
        tree.GetChildren([&](TuxTreeListColumn *c) { list.push_back(c); }, root);
        return list;
    };
    EXPECT_EQ(children(nullptr), (std::vector<TuxTreeListColumn *>{own}));
    EXPECT_EQ(children(&tree), (std::vector<TuxTreeListColumn *>{own}));
    EXPECT_EQ(children(&form), (std::vector<TuxTreeListColumn *>{formColumn}));
    tree.StreamAllColumns = true;
    EXPECT_EQ(children(&form), (std::vector<TuxTreeListColumn *>{own, formColumn}));
    EXPECT_EQ(tree.WriteFormText(&form).count(QStringLiteral("object ")), 3);

    // Columns read from a text belong to the given owner.
    TCustomuxTreeListControl copy;
    copy.ReadFormText(tree.WriteFormText(&form), &form);
    ASSERT_EQ(copy.GetColumnCount(), 2);
    EXPECT_EQ(copy.GetColumn(0)->Owner(), &form);

    // The child order moves a column of this control only.
    TuxTreeListColumn *third = tree.CreateColumn();
    third->SetCaption(QStringLiteral("C"));
    tree.SetChildOrder(third, 0);
    EXPECT_EQ(tree.GetColumn(0), third);
    copy.SetChildOrder(third, 1);
    EXPECT_EQ(tree.GetColumn(0), third);
    tree.SetChildOrder(nullptr, 1);
}

TEST(TreeListStream, OwnerFormAndFontChanges)
{
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    QWidget panel(&form);
    auto *tree = new TCustomuxTreeListControl();
    EXPECT_TRUE(tree->OwnerFormName().isEmpty());
    tree->setParent(&panel);
    EXPECT_EQ(tree->OwnerFormName(), QStringLiteral("FormMain"));
    tree->setParent(nullptr);   // no parent: the name is kept
    EXPECT_EQ(tree->OwnerFormName(), QStringLiteral("FormMain"));
    TCustomuxTreeListControl onPanel(&panel);   // a parent from the start
    EXPECT_EQ(onPanel.OwnerFormName(), QStringLiteral("FormMain"));

    // A font change reaches the columns without a font of their own and the
    // metrics.
    TuxTreeListColumn *plain = tree->CreateColumn();
    TuxTreeListColumn *own = tree->CreateColumn();
    own->SetFont(QFont(QStringLiteral("Arial"), 9));
    const int textHeight = tree->TextHeight();
    tree->Font().SetSize(16);
    EXPECT_EQ(plain->Font(), tree->Font().toQFont());
    EXPECT_EQ(own->Font().pointSize(), 9);
    EXPECT_GT(tree->TextHeight(), textHeight);
    delete tree;
}

TEST(TreeListStream, AssignColumnsCopiesClassesAndNames)
{
    QWidget form;
    TCustomuxTreeListControl source, target;
    source.ControlName = QStringLiteral("Quelle");
    source.CreateColumn()->SetCaption(QStringLiteral("Name"));
    auto *mask = source.CreateColumnOf<TuxTreeListMaskColumn>();
    mask->EditMask = QStringLiteral("0000");
    mask->SetWidth(60);
    target.CreateColumn()->SetOwner(&form);
    target.CreateColumn();
    target.AssignColumns(source);
    ASSERT_EQ(target.GetColumnCount(), 2);
    EXPECT_EQ(captions(target), (QStringList{"Name", QString()}));
    EXPECT_EQ(target.GetColumn(0)->Name(), QStringLiteral("QuelleColumn1"));
    auto *copy = dynamic_cast<TuxTreeListMaskColumn *>(target.GetColumn(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->EditMask, QStringLiteral("0000"));
    EXPECT_EQ(copy->Width(), 60);
    EXPECT_EQ(copy->Owner(), &form);   // the owner of the first column before
    EXPECT_EQ(source.GetColumnCount(), 2);
}

// The default layout (one band that follows the columns) is kept by a write
// and a read, and a layout of one's own stays one.
TEST(TreeListStream, TheDefaultLayoutSurvivesWritingAndReading)
{
    for (const bool defaultLayout : {true, false}) {
        SCOPED_TRACE(defaultLayout);
        TCustomuxTreeListControl tree;
        tree.resize(400, 200);
        tree.CreateColumn()->SetCaption(QStringLiteral("Name"));
        tree.CreateColumn()->SetCaption(QStringLiteral("Ort"));
        if (!defaultLayout)
            tree.Bands().Add();
        ASSERT_EQ(tree.DefaultLayout(), defaultLayout);
        const QString text = tree.WriteFormText();

        TCustomuxTreeListControl copy;
        copy.resize(400, 200);
        copy.ReadFormText(text);
        EXPECT_EQ(copy.DefaultLayout(), defaultLayout);
        EXPECT_EQ(copy.Bands().Count(), tree.Bands().Count());
        EXPECT_EQ(copy.WriteFormText().toStdString(), text.toStdString());
    }
}

TEST(TreeListStream, PlainColumnKindsKeepTheirSettings)
{
    TCustomuxTreeListControl tree;
    tree.ControlName = QStringLiteral("TreeList1");
    auto *pick = tree.CreateColumnOf<TuxTreeListPickColumn>();
    pick->SetName("colPick");
    pick->SetItems({"Rechnung", "Brief"});
    pick->DropDownRows = 4;
    auto *spin = tree.CreateColumnOf<TuxTreeListSpinColumn>();
    spin->SetName("colSpin");
    spin->ValueType = vtFloat;
    spin->SetMaxValue(12.5);
    auto *blob = tree.CreateColumnOf<TuxTreeListBlobColumn>();
    blob->SetName("colBlob");
    blob->BlobEditKind = bekPict;
    auto *graphic = tree.CreateColumnOf<TuxTreeListGraphicColumn>();
    graphic->SetName("colGraphic");
    TuxPopupToolBarWindow bar;
    bar.Alignment = ptaLeft;
    graphic->SetPopupToolBar(bar);
    auto *check = tree.CreateColumnOf<TuxTreeListCheckColumn>();
    check->SetName("colCheck");
    check->SetValueChecked("ja");
    auto *wrapper = tree.CreateColumnOf<TuxTreeListWrapperColumn>();
    wrapper->SetName("colWrapper");

    const QString text = tree.WriteFormText();
    for (const char *line : {"object colPick: TuxTreeListPickColumn", "DropDownRows = 4", "'Brief')",
                             "object colSpin: TuxTreeListSpinColumn", "ValueType = vtFloat", "MaxValue = 12.5",
                             "BlobEditKind = bekPict", "PopupToolBar.Alignment = ptaLeft", "ValueChecked = 'ja'",
                             "object colWrapper: TuxTreeListWrapperColumn"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    TCustomuxTreeListControl read;
    read.ReadFormText(text);
    EXPECT_EQ(read.WriteFormText().toStdString(), text.toStdString());
    auto *readPick = dynamic_cast<TuxTreeListPickColumn *>(read.GetColumn(0));
    ASSERT_NE(readPick, nullptr);
    EXPECT_EQ(readPick->Items(), (QStringList{"Rechnung", "Brief"}));
    auto *readSpin = dynamic_cast<TuxTreeListSpinColumn *>(read.GetColumn(1));
    ASSERT_NE(readSpin, nullptr);
    EXPECT_EQ(readSpin->ValueType, vtFloat);
}
