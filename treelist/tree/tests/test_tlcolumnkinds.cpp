// The plain tree list's column kinds: values between the node's text and the
// editors (check, spin, currency, time, blob, MRU), currency cell texts, the
// drop-down base's button rules and defaults, and the button kind's buttons.
#include "tltestutil.h"
#include "treelist/tree/tlcolumnkinds.h"
#include "treelist/tree/tlcolumnkindspicture.h"
#include "treelist/tree/tlcolumnkindstext.h"
#include "treelist/tree/tlcolumnkindsvalue.h"
#include "treelist/tree/tltreelist.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <map>

namespace {

struct KindTree
{
    TuxTreeList tree;
    TuxTreeListNode *node = nullptr;
    template <typename C>
    C *column()
    {
        auto *c = tree.CreateColumnOf<C>();
        if (!node)
            node = tree.Add();
        return c;
    }
    QString text(TuxTreeListColumn *c) { return node->GetString(c->GetIndex()); }
};

} // namespace

TEST(PlainColumnKinds, CheckColumnStoresOnlyTheStateTexts)
{
    KindTree t;
    auto *check = t.column<TuxTreeListCheckColumn>();
    check->SetValueGrayed("?");
    TuxInplaceCheckEdit editor(nullptr);
    struct Case
    {
        const char *start;
        int state;
        const char *stored;
    } cases[] = {{"true", cbsChecked, "True"}, {"FALSE", cbsUnchecked, "False"}, {"x", cbsGrayed, "?"}};
    for (const Case &c : cases) {
        t.node->SetString(check->GetIndex(), QString::fromUtf8(c.start));
        Variant value;
        check->InitEditValue(t.node, &editor, value);
        EXPECT_EQ(editor.State(), c.state) << c.start;
        EXPECT_EQ(value.toString(), QString::fromUtf8(c.start));
        check->StoreEditValue(t.node, &editor, value);
        EXPECT_EQ(t.text(check), QString::fromUtf8(c.stored)) << c.start;
    }
}

TEST(PlainColumnKinds, SpinAndCurrencyTextsConvertWithoutRaising)
{
    KindTree t;
    auto *spin = t.column<TuxTreeListSpinColumn>();
    TuxInplaceSpinEdit editor(nullptr);
    spin->InitEditor(&editor);

    t.node->SetString(spin->GetIndex(), QStringLiteral("kein Wert"));
    Variant value;
    spin->InitEditValue(t.node, &editor, value);
    EXPECT_EQ(editor.GetValue(), 0);
    EXPECT_EQ(value.toString(), "kein Wert");

    editor.SetValue(2.6);
    spin->StoreEditValue(t.node, &editor, value);
    EXPECT_EQ(t.text(spin), "3");
    spin->ValueType = vtFloat;
    spin->InitEditor(&editor);
    editor.SetValue(2.6);
    spin->StoreEditValue(t.node, &editor, value);
    EXPECT_EQ(t.text(spin), "2,6");

    auto *currency = t.column<TuxTreeListCurrencyColumn>();
    TuxInplaceCurrencyEdit money(nullptr);
    currency->InitEditor(&money);
    t.node->SetString(currency->GetIndex(), QString());
    currency->InitEditValue(t.node, &money, value);
    EXPECT_EQ(money.GetValue(), 0);
    EXPECT_EQ(money.GetText(), "");   // a zero amount starts empty
    currency->StoreEditValue(t.node, &money, value);
    EXPECT_EQ(t.text(currency), "");

    // Cell texts through the display format; texts that are no number stay.
    currency->SetDisplayFormat(QStringLiteral("#,##0.00"));
    TuxTreeListCellViewData cell;
    for (auto [in, out] : {std::pair{"1234,5", "1.234,50"}, std::pair{"abc", "abc"}, std::pair{"", "0,00"}}) {
        cell.Text = QString::fromUtf8(in);
        TuxEditViewData *vd = currency->GetViewData();
        currency->PrepareViewData(*vd, cell);
        EXPECT_EQ(vd->Data.toString(), QString::fromUtf8(out)) << in;
    }
}

TEST(PlainColumnKinds, TimeAndBlobAndMRUKeepTheirTexts)
{
    KindTree t;
    auto *time = t.column<TuxTreeListTimeColumn>();
    time->TimeEditFormat = tfHourMin;
    TuxInplaceTimeEdit editor(nullptr);
    time->InitEditor(&editor);
    editor.SetTime(EncodeTime(9, 15, 0, 0));
    time->StoreEditValue(t.node, &editor, Variant());
    EXPECT_EQ(t.text(time), "09:15");
    editor.SetTime(0);
    time->StoreEditValue(t.node, &editor, Variant());
    EXPECT_EQ(t.text(time), "");

    auto *blob = t.column<TuxTreeListBlobColumn>();
    TuxInplaceBlobEdit memo(nullptr);
    t.node->SetString(blob->GetIndex(), QStringLiteral("Zeile 1\nZeile 2"));
    Variant value;
    blob->InitEditValue(t.node, &memo, value);
    EXPECT_EQ(memo.BlobValue(), QByteArray("Zeile 1\nZeile 2"));
    memo.SetBlobValue(QStringLiteral("Grüße").toUtf8());
    blob->StoreEditValue(t.node, &memo, value);
    EXPECT_EQ(t.text(blob), QStringLiteral("Grüße"));

    auto *mru = t.column<TuxTreeListMRUColumn>();
    EXPECT_FALSE(mru->ImmediateDropDown);
    mru->SetItems({"a", "b"});
    TuxInplaceMRUEdit list(nullptr);
    mru->InitEditor(&list);
    list.SetItems({"c", "a", "b"});
    mru->StoreEditValue(t.node, &list, Variant());
    EXPECT_EQ(mru->Items(), (QStringList{"c", "a", "b"}));
    mru->RestoreDefaults();
    EXPECT_TRUE(mru->ImmediateDropDown);   // the pick default
}

TEST(PlainColumnKinds, DropDownButtonsAndDefaults)
{
    KindTree t;
    auto *pick = t.column<TuxTreeListPickColumn>();
    EXPECT_TRUE(pick->ImmediateDropDown);
    EXPECT_TRUE(pick->NeedShowButton(true));
    pick->SetShowButtonStyle(sbNone);
    EXPECT_FALSE(pick->NeedShowButton(true));
    pick->SetShowButtonStyle(sbAlways);
    EXPECT_TRUE(pick->NeedShowButton(false));
    EXPECT_FALSE(pick->IsButtonVisible(t.node));   // the tree does not show buttons always
    t.tree.SetOptionsEx(t.tree.GetOptionsEx().with(aoShowButtonAlways));
    EXPECT_TRUE(pick->IsButtonVisible(t.node));

    QImage glyph(4, 4, QImage::Format_RGB32);
    pick->SetButtonGlyph(glyph);
    pick->DropDownRows = 3;
    pick->DropDownWidth = 90;
    auto *copy = t.column<TuxTreeListPickColumn>();
    copy->Assign(*pick);
    EXPECT_EQ(copy->DropDownRows, 3);
    EXPECT_EQ(copy->ShowButtonStyle(), sbAlways);
    EXPECT_TRUE(copy->ButtonGlyph().isNull());   // the glyph is not copied
    pick->SetButtonGlyph(QImage());
    EXPECT_TRUE(pick->ButtonGlyph().isNull());
    pick->RestoreDefaults();
    EXPECT_EQ(pick->DropDownRows, 7);
    EXPECT_EQ(pick->DropDownWidth, 0);
    EXPECT_EQ(pick->ShowButtonStyle(), sbDefault);

    // An editor of another kind gets only the column base's settings.
    TuxInplaceCheckEdit other(nullptr);
    pick->InitEditor(&other);
    EXPECT_TRUE(bool(other.OnChange));
}

TEST(PlainColumnKinds, ButtonStylesAndDefaultsKeepOneButton)
{
    KindTree t;
    auto *button = t.column<TuxTreeListButtonColumn>();
    EXPECT_EQ(button->Buttons().Count(), 1);
    button->SetButtonOnly(true);
    button->SetEditButtonStyle(ebsSimple);
    EXPECT_EQ(button->Buttons().Count(), 0);
    TuxTreeListCellViewData cell;
    auto *vd = dynamic_cast<TuxButtonEditViewData *>(button->GetViewData());
    ASSERT_NE(vd, nullptr);
    button->PrepareViewData(*vd, cell);
    EXPECT_FALSE(vd->ButtonsOnly);
    button->SetEditButtonStyle(ebsGlyph);
    ASSERT_EQ(button->Buttons().Count(), 1);
    EXPECT_EQ(button->Buttons().GetItem(0)->Kind(), bkGlyph);

    button->Buttons().Add();
    button->Buttons().Add();
    button->RestoreDefaults();
    ASSERT_EQ(button->Buttons().Count(), 1);
    EXPECT_EQ(button->EditButtonStyle(), ebsEllipsis);
    EXPECT_EQ(button->ClickKey, 16397);
}

TEST(PlainColumnKinds, WrapperLendsEachNodeToItsColumn)
{
    KindTree t;
    auto *wrapper = t.column<TuxTreeListWrapperColumn>();
    auto *check = t.column<TuxTreeListCheckColumn>();
    auto *pick = t.column<TuxTreeListPickColumn>();
    TuxTreeListNode *first = t.node;
    TuxTreeListNode *second = t.tree.Add();
    first->SetString(wrapper->GetIndex(), QStringLiteral("true"));
    second->SetString(wrapper->GetIndex(), QStringLiteral("Brief"));
    // Without a handler the wrapper is a plain column.
    EXPECT_EQ(&wrapper->GetEditorClass(), &TuxInplaceTreeListTextEdit::ClassType());
    wrapper->OnGetReferenceColumn = [&](TuxTreeListColumn &, TuxTreeListNode *node, TuxTreeListColumn *&column) {
        column = node == first ? static_cast<TuxTreeListColumn *>(check) : pick;
    };

    wrapper->CurrentNode = first;
    EXPECT_EQ(&wrapper->GetEditorClass(), &TuxInplaceCheckEdit::ClassType());
    wrapper->CurrentNode = second;
    EXPECT_EQ(&wrapper->GetEditorClass(), &TuxInplacePickEdit::ClassType());
    wrapper->CurrentNode = nullptr;

    // The check column edits the wrapper's cell of the first node.
    TuxInplaceCheckEdit editor(nullptr);
    Variant value;
    wrapper->InitEditValue(first, &editor, value);
    EXPECT_EQ(editor.State(), cbsChecked);
    editor.SetState(cbsUnchecked);
    wrapper->StoreEditValue(first, &editor, value);
    EXPECT_EQ(first->GetString(wrapper->GetIndex()), "False");
    EXPECT_EQ(first->GetString(check->GetIndex()), "");
    EXPECT_EQ(check->ForcedIndex, -1);

    // Painting takes the view data of the node's column.
    TuxTreeListCellViewData cell;
    cell.Node = first;
    cell.Text = QStringLiteral("True");
    wrapper->CurrentNode = first;
    TuxEditViewData *vd = wrapper->GetViewData();
    ASSERT_NE(dynamic_cast<TuxCheckEditViewData *>(vd), nullptr);
    wrapper->PrepareViewData(*vd, cell);
    EXPECT_EQ(vd->Data.toInt(), cbsChecked);
    wrapper->CurrentNode = nullptr;
}

TEST(PlainColumnKinds, HyperLinksAreUnderlinedAndColouredOnlyForSingleClicks)
{
    KindTree t;
    auto *link = t.column<TuxTreeListHyperLinkColumn>();
    TuxTreeListCellViewData cell;
    cell.Node = t.node;
    cell.TextColor = clWindowText;
    TuxEditViewData *vd = link->GetViewData();
    link->PrepareViewData(*vd, cell);
    EXPECT_TRUE(vd->Font.Style() & fsUnderline);
    EXPECT_EQ(vd->TextColor, TColor(ColorToRGB(clWindowText)));   // the cell's own colour

    link->SetSingleClick(true);
    link->PrepareViewData(*vd, cell);
    EXPECT_EQ(vd->TextColor, TColor(16711680));
    TCursor cursor = 0;
    link->GetCellCursor(t.node, cursor);
    EXPECT_EQ(cursor, 0) << "an empty cell is no link";
    t.node->SetString(link->GetIndex(), QStringLiteral("https://example.org"));
    link->GetCellCursor(t.node, cursor);
    EXPECT_EQ(cursor, crUxHandPoint);
}

TEST(PlainColumnKinds, GraphicClassesPerNodeAndToolbarSettingsReachTheEditor)
{
    auto dataOf = [](const char *format) {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return data;
    };
    // The plain tree list keeps its values as texts: picture formats that are text.
    KindTree t;
    auto *graphic = t.column<TuxTreeListGraphicColumn>();
    graphic->SetStretch(false);
    TuxTreeListNode *xbmNode = t.tree.Add();
    t.node->SetValue(graphic->GetIndex(), Variant(dataOf("XPM")));
    xbmNode->SetValue(graphic->GetIndex(), Variant(dataOf("XBM")));

    // The class the handler names for a node reads that node's picture.
    std::map<TuxTreeListNode *, TuxGraphicClass> classes;
    graphic->OnGetGraphicClass = [&](TuxTreeListColumn &, TuxTreeListNode *node, TuxGraphicClass &graphicClass) {
        if (classes.count(node))
            graphicClass = classes[node];
    };
    struct Case
    {
        const char *what;
        TuxGraphicClass xpm, xbm;
        int xpmWidth, xbmWidth;
    } cases[] = {
        {"no classes", {}, {}, 6, 6},
        {"each its own", "xpm", "xbm", 6, 6},
        {"each the other's", "xbm", "xpm", 0, 0},
        {"xpm for both", "xpm", "xpm", 6, 0},
    };
    for (const Case &c : cases) {
        classes = {{t.node, c.xpm}, {xbmNode, c.xbm}};
        EXPECT_EQ(graphic->GetBestFitWidth(t.node), c.xpmWidth) << c.what;
        EXPECT_EQ(graphic->GetBestFitWidth(xbmNode), c.xbmWidth) << c.what;
    }

    // The editor gets the toolbar's settings, the kept place and the focused node's class.
    TuxPopupToolBarWindow bar;
    bar.Alignment = ptaRight;
    bar.Buttons = (1u << ptbCopy) | (1u << ptbCustom);
    bar.CustomButtonCaption = QStringLiteral("Scannen");
    bar.IsPopupMenu = false;
    bar.ShowCaptions = false;
    graphic->SetPopupToolBar(bar);
    graphic->SetCustomGraphic(true);
    classes = {{xbmNode, "xbm"}};
    xbmNode->SetFocused(true);
    TuxInplaceGraphicEdit editor(nullptr);
    graphic->InitEditor(&editor);
    EXPECT_EQ(editor.PopupToolBar().Alignment, ptaRight);
    EXPECT_EQ(editor.PopupToolBar().Buttons, bar.Buttons);
    EXPECT_EQ(editor.PopupToolBar().CustomButtonCaption, "Scannen");
    EXPECT_FALSE(editor.PopupToolBar().IsPopupMenu);
    EXPECT_FALSE(editor.PopupToolBar().ShowCaptions);
    EXPECT_TRUE(editor.CustomGraphic());
    EXPECT_EQ(editor.GetGraphicClass(), TuxGraphicClass("xbm"));
    EXPECT_EQ(editor.StoredToolBarPos(), QPoint(-10000, -10000));

    // A place the user gave the toolbar goes to the next editor, until places are not stored.
    editor.OnToolBarPosStored(QPoint(300, 200));
    EXPECT_EQ(graphic->ToolBarPos(), QPoint(300, 200));
    TuxInplaceGraphicEdit next(nullptr);
    graphic->InitEditor(&next);
    EXPECT_EQ(next.StoredToolBarPos(), QPoint(300, 200));
    EXPECT_TRUE(next.PopupToolbarPosStored());

    // Assign copies the settings (not the place); defaults leave the toolbar's.
    auto *copy = t.column<TuxTreeListGraphicColumn>();
    copy->Assign(*graphic);
    EXPECT_EQ(copy->PopupToolBar().Buttons, bar.Buttons);
    EXPECT_TRUE(copy->CustomGraphic());
    EXPECT_EQ(copy->ToolBarPos(), QPoint(-10000, -10000));
    graphic->SetPopupToolbarPosStored(false);
    EXPECT_EQ(graphic->ToolBarPos(), QPoint(-10000, -10000));
    graphic->RestoreDefaults();
    EXPECT_FALSE(graphic->CustomGraphic());
    EXPECT_TRUE(graphic->PopupToolbarPosStored());
    EXPECT_EQ(graphic->PopupToolBar().Buttons, bar.Buttons);
}

TEST(PlainColumnKinds, BlobGraphicClassStartsFromTheDefaultAndFollowsTheFocusedNode)
{
    KindTree t;
    auto *blob = t.column<TuxTreeListBlobColumn>();
    TuxTreeListNode *second = t.tree.Add();
    std::map<TuxTreeListNode *, TuxGraphicClass> named{{second, "xpm"}};
    struct Case
    {
        const char *what;
        TuxGraphicClass defaultClass;
        bool handler;
        TuxGraphicClass first, second;
    } cases[] = {
        {"nothing set", {}, false, {}, {}},
        {"a default only", "png", false, "png", "png"},
        {"the handler over the default", "png", true, "png", "xpm"},
    };
    for (const Case &c : cases) {
        blob->DefaultGraphicClass = c.defaultClass;
        blob->OnGetGraphicClass = nullptr;
        if (c.handler)
            blob->OnGetGraphicClass = [&](TuxTreeListColumn &, TuxTreeListNode *node, TuxGraphicClass &graphicClass) {
                if (named.count(node))
                    graphicClass = named[node];
            };
        EXPECT_EQ(blob->GetGraphicClass(t.node), c.first) << c.what;
        EXPECT_EQ(blob->GetGraphicClass(second), c.second) << c.what;
        second->SetFocused(true);
        TuxInplaceBlobEdit editor(nullptr);
        blob->InitEditor(&editor);
        ASSERT_TRUE(editor.OnGetGraphicClass) << c.what;
        TuxGraphicClass asked;
        editor.OnGetGraphicClass(&editor, asked);
        EXPECT_EQ(asked, c.second) << c.what << ": the editor asks for the focused node";
    }
}
