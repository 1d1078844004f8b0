// Combo items: matching typed text, placing the drop-down, the string list and
// its index, the list's size, the keys it takes, and choosing by mouse and keys
// on a toolbar and in a menu.
#include "menutestutil.h"
#include "bars/barcombo.h"
#include "bars/combocontrols.h"
#include "bars/dropdownlistbox.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/textbox.h"

TEST(ComboMatch, FindPrefixMatchTakesTheLongestCommonBeginning)
{
    const QStringList fruit{QStringLiteral("Apfel"), QStringLiteral("Birne"), QStringLiteral("Banane")};
    const QStringList post{QStringLiteral("Rechnung"), QStringLiteral("Rechnungseingang"), QStringLiteral("Reklamation")};
    struct Case { const QStringList *items; const char *text; int expected; };
    const Case cases[] = {
        {&fruit, "ba", 2},          // whole text matched
        {&fruit, "bx", 1},          // one common character: earliest such row
        {&fruit, "c", -1},
        {&fruit, "", -1},
        {&fruit, "APFELSAFT", 0},   // longer than every string
        {&post, "RECHNUNGSA", 1},
        {&post, "rek", 2},
        {&post, "rechnung", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindPrefixMatch(*c.items, QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ComboPlacement, DropDownsStayInsideTheWorkArea)
{
    const TRect primary(0, 0, 1024, 768);
    const TRect leftMonitor(-1280, 0, 0, 1024);
    struct Case { TPoint pt; TSize window, link; TRect work; bool vertical; TPoint expected; const char *what; };
    const Case cases[] = {
        {{100, 200}, {150, 100}, {120, 22}, primary, false, {100, 200}, "fits below"},
        {{100, 700}, {150, 100}, {120, 22}, primary, false, {100, 578}, "above the link near the bottom"},
        {{100, 50}, {150, 740}, {120, 22}, primary, false, {100, 50}, "more room below: stays"},
        {{950, 200}, {150, 100}, {120, 22}, primary, false, {874, 200}, "pulled in from the right edge"},
        {{900, 100}, {150, 100}, {120, 22}, primary, true, {630, 100}, "menu: opens left of the link"},
        {{300, 700}, {150, 100}, {120, 22}, primary, true, {300, 668}, "menu: lifted to the bottom"},
        {{-1200, 40}, {150, 100}, {120, 22}, leftMonitor, false, {-1200, 40}, "left monitor: kept there"},
        {{-100, 40}, {150, 100}, {120, 22}, leftMonitor, false, {-150, 40}, "left monitor: right edge"},
        {{-1300, 40}, {150, 100}, {120, 22}, leftMonitor, false, {-1280, 40}, "clamped to the work area"},
    };
    for (const Case &c : cases) {
        const TPoint p = AdjustDropDownPoint(c.pt, c.window, c.link, c.work, c.vertical);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
    }
}

class ComboTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        combo = new TuxBarCombo(manager.get());
        combo->SetName(QStringLiteral("cmbStatus"));
        combo->SetCaption(QStringLiteral("&Status"));
        combo->SetWidth(140);
        combo->SetItems({QStringLiteral("Offen"), QStringLiteral("In Arbeit"), QStringLiteral("Erledigt")});
        combo->OnChange = [this](TObject *) { changes << combo->Text(); };
        toolbar = toolbarWith(combo);
    }
    TuxBarComboControl *control(TuxBar *bar) const
    {
        return dynamic_cast<TuxBarComboControl *>(bar->ItemLinks()->GetItem(0)->Control());
    }
    QPoint buttonCentre(TuxBarComboControl *c)
    {
        const TRect b = c->CalcButtonRect();
        const TPoint p = c->Parent()->ClientToWidget(TPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
        return QPoint(p.x, p.y);
    }
    static QPoint rowCentre(TuxBarDropDownListBox *list, int row)
    {
        const TRect r = list->ItemRect(row);
        const TPoint p = list->ClientToWidget(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return QPoint(p.x, p.y);
    }
    void editorKey(TuxBarComboControl *c, Word vk, TShiftState shift = 0)
    {
        Word k = vk;
        c->Editor()->OnKeyDown(nullptr, k, shift);
    }

    TuxBarCombo *combo = nullptr;
    TuxBar *toolbar = nullptr;
    QStringList changes;
};

TEST_F(ComboTest, ItemIndexTextAndSorting)
{
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), QStringLiteral("In Arbeit"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("In Arbeit")});
    // Text that is a string of the list picks its index, other text -1.
    combo->SetText(QStringLiteral("Erledigt"));
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->SetText(QStringLiteral("erledigt"));
    EXPECT_EQ(combo->ItemIndex(), -1);
    // The index whose string already is the text still reports a change.
    combo->SetText(QStringLiteral("Offen"));
    EXPECT_EQ(combo->ItemIndex(), 0);
    combo->SetItemIndex(-1);
    changes.clear();
    combo->SetItemIndex(0);
    EXPECT_EQ(changes, QStringList{QStringLiteral("Offen")});
    // Out of range: none.
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Sorting moves the index with the text and reports nothing.
    combo->SetText(QStringLiteral("Offen"));
    changes.clear();
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items(), (QStringList{QStringLiteral("Erledigt"), QStringLiteral("In Arbeit"), QStringLiteral("Offen")}));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_TRUE(changes.isEmpty());
    // Fewer strings than the index: none, and the text goes with it.
    combo->SetItems({QStringLiteral("Offen")});
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), QString());
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text(), QStringLiteral("Offen"));
}

TEST_F(ComboTest, ListSizeByRowsAndScrollBar)
{
    combo->ItemHeight = 18;
    TuxBarComboControl *c = control(toolbar);
    ASSERT_TRUE(c);
    struct Case { int strings; int height; bool scrollBar; };
    for (const Case &k : {Case{20, 148, true}, Case{5, 94, false}}) {
        QStringList items;
        for (int i = 0; i < k.strings; ++i)
            items << QStringLiteral("Eintrag %1").arg(i);
        combo->SetItems(items);
        c->ControlActivate(false);
        c->SetDroppedDown(true);
        TuxBarDropDownListBox *list = combo->ListBox();
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(list->height(), k.height) << k.strings;
        EXPECT_EQ(list->VisibleRows(), std::min(k.strings, 8)) << k.strings;
        EXPECT_EQ(list->ScrollBarVisible(SB_VERT), k.scrollBar) << k.strings;
        // Link width - 4, less the scroll bar, then both added back.
        const int linkWidth = toolbar->ItemLinks()->GetItem(0)->ItemRect.Width();
        EXPECT_EQ(list->width(), std::max(linkWidth, combo->GetDropDownWidth())) << k.strings;
        EXPECT_EQ(combo->GetDropDownWidth(), linkWidth) << k.strings;
        c->SetDroppedDown(false);
        EXPECT_FALSE(list->isVisible());
    }
    combo->DropDownWidth = 300;
    EXPECT_EQ(combo->GetDropDownWidth(), 300);
}

TEST_F(ComboTest, KeysThatReachTheDropDownWindow)
{
    TCustomuxBarCombo plain(manager.get());
    struct Case { Word key; TShiftState shift; bool plain; bool strings; };
    const Case cases[] = {
        {VK_TAB, 0, false, false},  {VK_RETURN, 0, false, false}, {VK_ESCAPE, 0, false, false},
        {VK_DOWN, 0, true, true},   {VK_UP, 0, true, true},       {VK_PRIOR, 0, true, true},
        {VK_NEXT, 0, true, true},   {VK_DOWN, ssShift, true, false}, {'A', 0, true, false},
        {VK_HOME, 0, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plain.CheckKeyForDropDown(c.key, c.shift), c.plain) << c.key;
        EXPECT_EQ(combo->CheckKeyForDropDown(c.key, c.shift), c.strings) << c.key;
    }
    plain.OnCheckKeyForDropDownWindow = [](TCustomuxBarCombo *, quint16 key, TShiftState, bool &accept) {
        if (key == VK_RETURN)
            accept = true;
    };
    EXPECT_TRUE(plain.CheckKeyForDropDown(VK_RETURN, 0));
    EXPECT_FALSE(plain.CheckKeyForDropDown(VK_TAB, 0));
}

TEST_F(ComboTest, PlainComboWithoutWindowStillReportsTheDropDown)
{
    auto *plain = new TCustomuxBarCombo(manager.get());
    int dropped = 0, closed = 0;
    plain->OnDropDown = [&](TObject *) { ++dropped; };
    plain->OnCloseUp = [&](TObject *) { ++closed; };
    toolbar->ItemLinks()->Add()->SetItem(plain);
    toolbar->Control()->Update();
    auto *c = dynamic_cast<TCustomuxBarComboControl *>(toolbar->ItemLinks()->GetItem(1)->Control());
    ASSERT_TRUE(c);
    c->ControlActivate(false);
    c->SetDroppedDown(true);
    EXPECT_EQ(dropped, 1);
    EXPECT_TRUE(plain->IsDroppedDown());
    c->SetDroppedDown(false);
    EXPECT_EQ(closed, 1);
    // A read-only combo does not open.
    plain->ReadOnly = true;
    c->SetDroppedDown(true);
    EXPECT_EQ(dropped, 1);
}

// A combo activated before its bar was ever painted (a key or code that
// focuses it while the window is being built) opened its editor with no
// rectangle: the editor stayed 0 x 0 and every key typed into it went unseen.
TEST_F(ComboTest, AnEditorOpenedBeforeTheBarsFirstPaintTakesItsPlaceWhenPainted)
{
    auto *early = new TuxBarCombo(manager.get());
    early->SetWidth(160);
    early->SetItems({QStringLiteral("Offen"), QStringLiteral("Erledigt")});
    TuxBar *bar = toolbarWith(early, false);
    auto *c = control(bar);
    ASSERT_TRUE(c);
    c->ControlActivate(false);
    ASSERT_TRUE(c->Editing());
    ASSERT_TRUE(c->Editor());
    bar->Control()->grab();
    const TRect r = c->GetEditorRect();
    EXPECT_GT(r.Width(), 100);
    const TPoint o = c->Parent()->ClientToWidget(r.TopLeft());
    EXPECT_EQ(c->Editor()->Widget()->geometry(), QRect(o.x, o.y, r.Width(), r.Height()));
}

TEST_F(ComboTest, KeysBrowseTheListAndEnterTakesTheRow)
{
    TuxBarComboControl *c = control(toolbar);
    ASSERT_TRUE(c);
    c->ControlActivate(false);
    ASSERT_TRUE(c->Editing());
    // Down with the list closed steps through the strings in the editor.
    editorKey(c, VK_DOWN);
    EXPECT_EQ(c->GetEditorText(), QStringLiteral("Offen"));
    editorKey(c, VK_DOWN);
    EXPECT_EQ(c->GetEditorText(), QStringLiteral("In Arbeit"));
    EXPECT_TRUE(changes.isEmpty());
    // F4 opens the list on the editor's row; Down moves in the list.
    editorKey(c, VK_F4);
    ASSERT_TRUE(c->ListDroppedDown);
    TuxBarDropDownListBox *list = combo->ListBox();
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->hasFocus());
    EXPECT_EQ(list->ItemIndex(), 1);
    editorKey(c, VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(c->GetEditorText(), QStringLiteral("Erledigt"));
    editorKey(c, VK_RETURN);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(changes, QStringList{QStringLiteral("Erledigt")});
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(c->Editing());
    // Alt+Down opens, Escape closes without a change.
    c->ControlActivate(false);
    editorKey(c, VK_DOWN, ssAlt);
    EXPECT_TRUE(list->isVisible());
    editorKey(c, VK_UP);
    editorKey(c, VK_ESCAPE);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(combo->ItemIndex(), 2);
}

TEST_F(ComboTest, TypedTextMovesTheOpenList)
{
    TuxBarComboControl *c = control(toolbar);
    c->ControlActivate(false);
    editorKey(c, VK_F4);
    TuxBarDropDownListBox *list = combo->ListBox();
    struct Case { const char *typed; int editorIndex; int selected; };
    const Case cases[] = {{"in arbeit", 1, 1}, {"er", 2, -1}, {"x", -1, -1}, {"Offen", 0, 0}};
    for (const Case &k : cases) {
        c->Editor()->SetSelText(QString());
        c->Editor()->SelectAll();
        c->Editor()->SetSelText(QString::fromUtf8(k.typed));
        EXPECT_EQ(c->EditorItemIndex, k.editorIndex) << k.typed;
        EXPECT_EQ(list->ItemIndex(), k.selected) << k.typed;
    }
    // Typed text that is no string is taken as it stands.
    c->Editor()->SelectAll();
    c->Editor()->SetSelText(QStringLiteral("Wartet"));
    editorKey(c, VK_RETURN);
    EXPECT_EQ(combo->Text(), QStringLiteral("Wartet"));
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(ComboTest, ClickOnTheButtonOpensAndAClickOnARowChooses)
{
    TuxBarComboControl *c = control(toolbar);
    TuxBarControl *w = toolbar->Control();
    TuxBarDropDownListBox *list = combo->ListBox();
    // The list takes the mouse on the press: the release reaches it.
    mouse(w, QEvent::MouseButtonPress, buttonCentre(c));
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(list->PressPending);
    mouse(list, QEvent::MouseButtonRelease, list->mapFromGlobal(w->mapToGlobal(buttonCentre(c))));
    EXPECT_FALSE(list->PressPending);
    EXPECT_TRUE(list->isVisible());
    // A second click on the button closes it again.
    mouse(w, QEvent::MouseButtonPress, buttonCentre(c));
    mouse(w, QEvent::MouseButtonRelease, buttonCentre(c));
    EXPECT_FALSE(list->isVisible());
    mouse(w, QEvent::MouseButtonPress, buttonCentre(c));
    mouse(list, QEvent::MouseButtonRelease, list->mapFromGlobal(w->mapToGlobal(buttonCentre(c))));
    ASSERT_TRUE(list->isVisible());
    mouse(list, QEvent::MouseMove, rowCentre(list, 1));
    EXPECT_EQ(c->GetEditorText(), QStringLiteral("In Arbeit"));
    mouse(list, QEvent::MouseButtonPress, rowCentre(list, 1));
    mouse(list, QEvent::MouseButtonRelease, rowCentre(list, 1));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, QStringList{QStringLiteral("In Arbeit")});
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    EXPECT_EQ(toolbar->ItemLinks()->GetItem(0)->Control()->DroppedDown, false);
}

TEST_F(ComboTest, PressDraggedIntoTheListChoosesOnRelease)
{
    TuxBarComboControl *c = control(toolbar);
    TuxBarControl *w = toolbar->Control();
    TuxBarDropDownListBox *list = combo->ListBox();
    // Released without entering the list: nothing chosen, the list stays open.
    mouse(w, QEvent::MouseButtonPress, buttonCentre(c));
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(list->PressPending);
    mouse(list, QEvent::MouseButtonRelease, list->mapFromGlobal(w->mapToGlobal(buttonCentre(c))));
    EXPECT_FALSE(list->PressPending);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(combo->ItemIndex(), -1);
    editorKey(c, VK_ESCAPE);
    ASSERT_FALSE(list->isVisible());
    // Dragged onto a row and released there: chosen.
    mouse(w, QEvent::MouseButtonPress, buttonCentre(c));
    ASSERT_TRUE(list->PressPending);
    QMouseEvent move(QEvent::MouseMove, QPointF(rowCentre(list, 2)), QPointF(list->mapToGlobal(rowCentre(list, 2))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    EXPECT_FALSE(list->PressPending);
    mouse(list, QEvent::MouseButtonRelease, rowCentre(list, 2));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(ComboTest, AChosenValueClosesTheMenuChain)
{
    auto *inMenu = new TuxBarCombo(manager.get());
    inMenu->SetName(QStringLiteral("cmbGruppe"));
    inMenu->SetCaption(QStringLiteral("&Gruppe"));
    inMenu->SetItems({QStringLiteral("Alle"), QStringLiteral("Verträge")});
    export_->ItemLinks()->Add()->SetItem(inMenu);
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    TuxBarSubMenuControl *m1 = menuOf(datei);
    ASSERT_TRUE(m1);
    click(m1, datei->ItemLinks()->GetItem(2));
    TuxBarSubMenuControl *m2 = menuOf(export_);
    ASSERT_TRUE(m2);
    TuxBarItemLink *link = export_->ItemLinks()->GetItem(2);
    auto *c = dynamic_cast<TuxBarComboControl *>(link->Control());
    ASSERT_TRUE(c);
    click(m2, link);
    ASSERT_TRUE(c->Editing());
    editorKey(c, VK_F4);
    TuxBarDropDownListBox *list = inMenu->ListBox();
    ASSERT_TRUE(list->isVisible());
    // In a menu the list opens beside the link.
    EXPECT_EQ(list->x(), m2->ClientToScreen(TPoint(link->ItemRect.right, 0)).x);
    mouse(list, QEvent::MouseMove, rowCentre(list, 1));
    mouse(list, QEvent::MouseButtonPress, rowCentre(list, 1));
    mouse(list, QEvent::MouseButtonRelease, rowCentre(list, 1));
    EXPECT_EQ(inMenu->Text(), QStringLiteral("Verträge"));
    EXPECT_FALSE(list->isVisible());
    flush();
    EXPECT_EQ(menuOf(datei), nullptr);
    EXPECT_EQ(menuOf(export_), nullptr);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
}
