// Sizes and places of bar windows and dock sites.
#include "bartestutil.h"
#include "bars/subitems.h"

class LayoutTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->show();
    }
    TRect windowRect(TuxBar *bar) { return bar->Control()->BoundsRect(); }
    int linksWithRect(TuxBar *bar)
    {
        bar->Control()->CalcLayout();
        int n = 0;
        for (int i = 0; i < bar->ItemLinks()->Count(); ++i)
            n += !bar->ItemLinks()->GetItem(i)->ItemRect.IsEmpty();
        return n;
    }
};

TEST_F(LayoutTest, NonClientSizesByDockingStyle)
{
    struct Case
    {
        TuxBarManagerStyle style;
        TuxBarDockingStyle dock;
        int w, h;
    };
    for (const Case c : {Case{bmsStandard, dsTop, 13, 4}, Case{bmsStandard, dsLeft, 4, 13},
                         Case{bmsEnhanced, dsBottom, 10, 4}, Case{bmsEnhanced, dsRight, 4, 10},
                         Case{bmsEnhanced, dsNone, 16, 27}, Case{bmsStandard, dsNone, 16, 27}}) {
        manager->SetStyle(c.style);
        EXPECT_EQ(manager->NonClientWidth(c.dock), c.w);
        EXPECT_EQ(manager->NonClientHeight(c.dock), c.h);
    }
}

TEST_F(LayoutTest, FloatingWindowIsLargerThanItsClient)
{
    TuxBar *bar = barOf(QStringLiteral("Frei"), 3, dsNone);
    bar->SetFloatLeft(50);
    bar->SetFloatTop(60);
    bar->SetFloatClientWidth(200);
    bar->SetVisible(true);
    TuxBarControl *c = bar->Control();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isWindow());
    EXPECT_TRUE(c->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(c->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(c->width() - c->ClientWidth(), 16);
    EXPECT_EQ(c->height() - c->ClientHeight(), 27);
    EXPECT_EQ(c->ClientWidth(), 3 * 23);
    EXPECT_EQ(c->ClientHeight(), 22);
}

TEST_F(LayoutTest, StandardBarDockedLeftWithAGroup)
{
    manager->SetStyle(bmsStandard);
    TuxBar *bar = barOf(QStringLiteral("Links"), 3, dsLeft);
    bar->ItemLinks()->GetItem(1)->SetBeginGroup(true);
    bar->SetVisible(true);
    EXPECT_EQ(windowRect(bar).Width(), 27);
    EXPECT_EQ(windowRect(bar).Height(), 85);
    TuxDockControl *left = manager->Bars()->DockControl(dsLeft);
    EXPECT_EQ(left->width(), 27);
    // The second link starts after the first and a 6-pixel gap.
    EXPECT_EQ(bar->ItemLinks()->GetItem(1)->ItemRect.top, 22 + 6);
}

TEST_F(LayoutTest, CrowdedRowIsSharedFromTheRight)
{
    manager->SetStyle(bmsStandard);
    TuxBar *a = barOf(QStringLiteral("Links"), 10);
    TuxBar *b = barOf(QStringLiteral("Rechts"), 10);
    a->SetVisible(true);
    b->SetDockedLeft(100);
    b->SetVisible(true);
    TuxDockControl *top = manager->Bars()->DockControl(dsTop);
    ASSERT_EQ(top->RowCount(), 1);
    EXPECT_EQ(top->width(), 400);
    EXPECT_EQ(windowRect(a).left, 0);
    EXPECT_EQ(windowRect(a).right, 157);
    EXPECT_EQ(windowRect(b).left, 157);
    EXPECT_EQ(windowRect(b).right, 400);
    EXPECT_TRUE(a->Control()->HasHiddenLinks);
    EXPECT_FALSE(b->Control()->HasHiddenLinks);
    EXPECT_EQ(linksWithRect(a), 5);
    EXPECT_EQ(linksWithRect(b), 10);
    EXPECT_EQ(top->height(), 26);
}

TEST_F(LayoutTest, RowsAndSitesFollowTheBars)
{
    TuxBar *a = barOf(QStringLiteral("Eins"), 2);
    TuxBar *b = barOf(QStringLiteral("Zwei"), 2, dsBottom);
    a->SetVisible(true);
    b->SetVisible(true);
    TuxDockControl *top = manager->Bars()->DockControl(dsTop), *bottom = manager->Bars()->DockControl(dsBottom);
    EXPECT_EQ(top->height(), 26);
    EXPECT_EQ(bottom->geometry().bottom() + 1, 300);   // the bottom site keeps the form's bottom edge
    EXPECT_EQ(bottom->height(), 26);
    // The left and right sites stand between the top and bottom ones.
    TuxBar *c = barOf(QStringLiteral("Drei"), 2, dsLeft);
    c->SetVisible(true);
    TuxDockControl *left = manager->Bars()->DockControl(dsLeft);
    EXPECT_EQ(left->y(), 26);
    EXPECT_EQ(left->height(), 300 - 26 - 26);
    // Hiding the last bar of a row removes the row and shrinks the site.
    b->SetVisible(false);
    EXPECT_EQ(bottom->RowCount(), 0);
    EXPECT_EQ(bottom->height(), 0);
    EXPECT_EQ(left->height(), 300 - 26);
}

TEST_F(LayoutTest, WholeRowBarsKeepTheirRow)
{
    TuxBar *menu = barOf(QStringLiteral("Menü"), 3);
    menu->SetIsMainMenu(true);
    menu->SetVisible(true);
    TuxBar *other = barOf(QStringLiteral("Werkzeuge"), 3);
    other->SetRow(0);
    other->SetVisible(true);
    TuxDockControl *top = manager->Bars()->DockControl(dsTop);
    EXPECT_EQ(top->RowCount(), 2);
    EXPECT_EQ(windowRect(menu).Width(), 400);
}

TEST_F(LayoutTest, FloatingRowsMoveWholeGroups)
{
    // Five buttons, a group starting at the fourth; 4 buttons fit in a row.
    TuxBar *bar = barOf(QStringLiteral("Frei"), 5, dsNone);
    bar->ItemLinks()->GetItem(3)->SetBeginGroup(true);
    bar->SetFloatClientWidth(4 * 23);
    bar->SetVisible(true);
    TuxBarControl *c = bar->Control();
    // 3 + gap + the group of 2 does not fit: the group goes to row 2 whole.
    const TSize s = c->CalcSizeForWidth(dsNone, 4 * 23);
    EXPECT_EQ(s.cy, 22 + 6 + 22);
    c->CalcLayout();
    EXPECT_EQ(bar->ItemLinks()->GetItem(3)->ItemRect.left, 0);
    EXPECT_EQ(bar->ItemLinks()->GetItem(4)->ItemRect.top, bar->ItemLinks()->GetItem(3)->ItemRect.top);
    EXPECT_GT(bar->ItemLinks()->GetItem(3)->ItemRect.top, 0);
}

TEST_F(LayoutTest, ControlSizes)
{
    TuxBar *bar = barOf(QStringLiteral("Größen"), 0);
    auto *large = new TuxBarLargeButton(manager.get());
    large->SetName(QStringLiteral("btnLarge"));
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::blue);
    large->SetLargeGlyph(img);
    large->SetShowCaption(false);
    bar->ItemLinks()->Add()->SetItem(large);
    auto *bare = new TuxBarLargeButton(manager.get());
    bare->SetShowCaption(false);
    bar->ItemLinks()->Add()->SetItem(bare);
    auto *label = new TuxBarStatic(manager.get());
    label->SetCaption(QStringLiteral("&Status"));
    bar->ItemLinks()->Add()->SetItem(label);
    bar->SetVisible(true);
    TuxBarItemControl *c0 = bar->ItemLinks()->GetItem(0)->Control();
    TuxBarItemControl *c1 = bar->ItemLinks()->GetItem(1)->Control();
    TuxBarItemControl *c2 = bar->ItemLinks()->GetItem(2)->Control();
    ASSERT_TRUE(c0 && c1 && c2);
    EXPECT_EQ(c0->GetWidth(), 42);
    EXPECT_EQ(c0->GetHeight(), 38);
    EXPECT_EQ(c1->GetWidth(), 30);
    EXPECT_EQ(c1->GetHeight(), 26);
    large->SetHeight(-1);   // ignored
    EXPECT_EQ(large->Height(), 0);
    const int tih = bar->Control()->TextItemHeight();
    const QFontMetrics fm(bar->Control()->Font().toQFont());
    EXPECT_EQ(c2->GetWidth(), fm.horizontalAdvance(QStringLiteral("Status")) + tih / 2);
    EXPECT_EQ(c2->GetHeight(), tih);
}

TEST_F(LayoutTest, PersonalizedBarKeepsItsMostRecentlyUsedLinks)
{
    // Enhanced style: too short a bar offers the links used last.
    TuxBar *wide = barOf(QStringLiteral("Breit"), 12);
    TuxBar *bar = barOf(QStringLiteral("Kurz"), 10);
    TuxBarItemLinks *links = bar->ItemLinks();
    links->GetItem(7)->MarkUsed(true);
    links->GetItem(2)->MarkUsed(true);   // recent order now starts 2, 7, ...
    wide->SetVisible(true);
    bar->SetDockedLeft(390);
    bar->SetVisible(true);
    TuxBarControl *c = bar->Control();
    ASSERT_TRUE(c->HasHiddenLinks);
    ASSERT_GT(links->OfferedCountNow(), 1);
    ASSERT_LT(links->OfferedCountNow(), 10);
    const std::vector<TuxBarItemLink *> offered = links->OfferedList();
    EXPECT_NE(std::find(offered.begin(), offered.end(), links->GetItem(2)), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), links->GetItem(7)), offered.end());
    // The offered links keep their order on the bar.
    for (size_t i = 1; i < offered.size(); ++i)
        EXPECT_LT(offered[i - 1]->Index(), offered[i]->Index());
}

TEST_F(LayoutTest, APersonalizedBarOffersTheMostRecentLinksThatFitAtEveryWidth)
{
    // Captions of different lengths and groups: the row grows by uneven steps.
    TuxBar *bar = barOf(QStringLiteral("Mix"), 0);
    for (int i = 0; i < 12; ++i) {
        TuxBarButton *b = button(QStringLiteral("btnMix%1").arg(i), i % 3 != 0, QString(i % 4 + 1, QLatin1Char('W')));
        TuxBarItemLink *l = bar->ItemLinks()->Add();
        l->SetItem(b);
        l->SetBeginGroup(i % 5 == 2);
        if (i % 3 != 0)
            l->SetUserPaintStyle(psCaptionGlyph);
    }
    for (int i : {9, 4, 11, 0, 6})
        bar->ItemLinks()->GetItem(i)->MarkUsed(true);
    bar->SetVisible(true);
    TuxBarControl *c = bar->Control();
    TuxBarItemLinks *links = bar->ItemLinks();
    const int full = c->CalcSizeForWidth(dsTop, 5000).cx;
    int lastOffered = 0;
    for (int width = 0; width <= full + 5; ++width) {
        const TSize s = c->CalcSizeForWidth(dsTop, width);
        const int offered = links->OfferedCountNow();
        SCOPED_TRACE(width);
        // Never fewer links for more room, and the offered ones are the most
        // recently used.
        EXPECT_GE(offered, lastOffered);
        const std::vector<TuxBarItemLink *> &recent = links->RecentOrder();
        for (int k = 0; k < offered && k < int(recent.size()); ++k)
            EXPECT_GE(recent[k]->GetOfferedIndex(), 0) << k;
        // What is offered fits; where one more link comes in, it needed
        // exactly this width (one pixel less was too little).
        if (width >= c->GetMinWidth(dsTop)) {
            EXPECT_LE(s.cx, width);
            if (offered > lastOffered && lastOffered > 0) {
                EXPECT_EQ(s.cx, width);
            }
        }
        lastOffered = offered;
    }
    EXPECT_EQ(lastOffered, links->VisibleCount());
}

TEST_F(LayoutTest, RestSpaceAndTheFarEdges)
{
    manager->SetStyle(bmsStandard);
    TuxBar *a = barOf(QStringLiteral("A"), 2);
    a->SetUseRestSpace(true);
    TuxBar *b = barOf(QStringLiteral("B"), 2);
    a->SetVisible(true);
    b->SetDockedLeft(300);
    b->SetVisible(true);
    EXPECT_EQ(windowRect(a).left, 0);
    EXPECT_EQ(windowRect(a).right, windowRect(b).left);   // stretched up to the next bar
    EXPECT_EQ(windowRect(b).left, 300);
    // A right site keeps its right edge when it grows by a row.
    TuxBar *r1 = barOf(QStringLiteral("R1"), 2, dsRight);
    r1->SetVisible(true);
    TuxDockControl *right = manager->Bars()->DockControl(dsRight);
    EXPECT_EQ(right->geometry().right() + 1, 400);
    TuxBar *r2 = barOf(QStringLiteral("R2"), 2, dsRight);
    r2->SetDockedLeft(27);   // beyond the rows on the form's side: a new row there
    r2->SetVisible(true);
    EXPECT_EQ(right->RowCount(), 2);
    EXPECT_EQ(right->geometry().right() + 1, 400);
    EXPECT_EQ(right->width(), 2 * 27);
    // Row 0 touches the form's edge.
    int row = -1;
    right->FindCol(r2->Control(), &row);
    EXPECT_EQ(row, 0);
    EXPECT_GT(r2->Control()->x(), r1->Control()->x());
}

TEST_F(LayoutTest, DropZonesAcrossTheRows)
{
    // Two rows of 26 pixels in the top site and in the bottom site; each
    // band is split by a 5-pixel insertion line 9 pixels from the side the
    // rows start from (the form's edge at the top, the inner side at the
    // bottom, whose row 0 touches the form's bottom edge). A 23-pixel band
    // lies before the first and after the last row.
    for (TuxBarDockingStyle side : {dsTop, dsBottom}) {
        TuxBar *a = barOf(QStringLiteral("A%1").arg(side), 2, side);
        a->SetVisible(true);
        TuxBar *b = barOf(QStringLiteral("B%1").arg(side), 2, side);
        b->SetDockedTop(30);   // beyond the first row: a new row (at the top site inward, at the bottom site outward)
        b->SetVisible(true);
    }
    struct Case
    {
        TuxBarDockingStyle side;
        int y;
        int row;
        bool newRow;
    } cases[] = {
        // top: the band before row 0, row 0, row 1, beyond the zones
        {dsTop, -30, 0, true}, {dsTop, -20, 0, false}, {dsTop, -14, 0, true}, {dsTop, -10, 0, true},
        {dsTop, -9, 0, false}, {dsTop, 0, 0, false},   {dsTop, 8, 0, false},   {dsTop, 9, 1, true},
        {dsTop, 13, 1, true},  {dsTop, 14, 1, false},  {dsTop, 34, 1, false},  {dsTop, 35, 2, true},
        {dsTop, 39, 2, true},  {dsTop, 40, 2, true},   {dsTop, 51, 2, true},   {dsTop, 80, 2, true},
        // bottom (row 1 is the upper one): above the site, row 1, row 0, below the site
        {dsBottom, -30, 2, true}, {dsBottom, -20, 1, false}, {dsBottom, -12, 2, true}, {dsBottom, -5, 1, false},
        {dsBottom, 5, 1, false},  {dsBottom, 12, 1, true},   {dsBottom, 16, 1, true},  {dsBottom, 17, 0, false},
        {dsBottom, 37, 0, false}, {dsBottom, 38, 0, true},   {dsBottom, 45, 0, true},  {dsBottom, 60, 0, true},
    };
    for (const Case &c : cases) {
        TuxDockControl *site = manager->Bars()->DockControl(c.side);
        ASSERT_EQ(site->RowCount(), 2);
        ASSERT_EQ(site->height(), 52);
        int row = -1;
        bool newRow = false;
        site->RowAtPoint(TPoint(100, c.y), row, newRow);
        EXPECT_EQ(row, c.row) << c.side << " y " << c.y;
        EXPECT_EQ(newRow, c.newRow) << c.side << " y " << c.y;
        // The insertion-line point of the answer gives the answer again.
        TPoint back(100, 0);
        site->GetInsertLinePoint(row, newRow, back);
        int row2 = -1;
        bool newRow2 = false;
        site->RowAtPoint(back, row2, newRow2);
        EXPECT_EQ(row2, row) << c.side << " y " << c.y << " line " << back.y;
        EXPECT_EQ(newRow2, newRow) << c.side << " y " << c.y << " line " << back.y;
    }
}

// The main window applies the administrator's lock on customizing again at
// every start and change of settings: a bar whose flag stays as it was keeps
// its items' windows, the one under the mouse too.
TEST_F(LayoutTest, QuickCustomizingSetToItsValueKeepsTheItemsWindows)
{
    TuxBar *bar = toolbarWith(button(QStringLiteral("One")));
    TuxBarItemControl *item = bar->ItemLinks()->GetItem(0)->Control();
    ASSERT_NE(item, nullptr);
    manager->SetSelectedItem(item);
    bar->SetAllowQuickCustomizing(bar->AllowQuickCustomizing());
    EXPECT_EQ(bar->ItemLinks()->GetItem(0)->Control(), item);
    EXPECT_EQ(manager->SelectedItem(), item);
}

// Bars made, filled and shown under the manager's update lock are laid out
// once, when the lock ends, and stand where they stand when each step lays
// them out at once.
TEST_F(LayoutTest, BarsBuiltUnderTheUpdateLockAreLaidOutOnceAlike)
{
    const auto build = [](TuxBarManager &m) {
        const auto barOf = [&m](const QString &caption, TuxBarDockingStyle style, int left) {
            TuxBar *bar = m.Bars()->Add();
            bar->SetCaption(caption);
            bar->SetDockingStyle(style);
            bar->SetDockedTop(30);
            bar->SetDockedLeft(left);
            for (int i = 0; i < 3; ++i) {
                auto *b = new TuxBarButton(&m);
                b->SetName(caption + QString::number(i));
                b->SetCaption(caption + QString::number(i));
                b->SetCategory(0);
                b->SetGlyph(testGlyph());
                bar->ItemLinks()->Add()->SetItem(b);
            }
            return bar;
        };
        TuxBar *menu = barOf(QStringLiteral("Menü"), dsTop, 0);
        menu->SetIsMainMenu(true);
        const std::vector<TuxBar *> bars{menu, barOf(QStringLiteral("Eins"), dsTop, 0),
                                         barOf(QStringLiteral("Zwei"), dsTop, 120),
                                         barOf(QStringLiteral("Drei"), dsLeft, 0)};
        for (TuxBar *bar : bars)
            bar->SetVisible(true);
        // A shown bar's button hidden afterwards: the bar gets shorter.
        m.FindItemByName(QStringLiteral("Zwei1"))->SetVisible(ivNever);
        return bars;
    };
    const auto placesOf = [](TuxBarManager &m, const std::vector<TuxBar *> &bars) {
        QList<QRect> places;
        for (TuxBar *bar : bars)
            places << bar->Control()->geometry();
        for (TuxBarDockingStyle s : {dsLeft, dsTop, dsRight, dsBottom})
            places << m.Bars()->DockControl(s)->geometry();
        return places;
    };
    // Each step laid out at once, on a form of its own.
    QWidget plainForm;
    plainForm.resize(form->size());
    plainForm.show();
    TuxBarManager plain(&plainForm, QStringLiteral("uxBarManPlain"));
    const int plainBefore = plain.DockAlignments();
    const std::vector<TuxBar *> plainBars = build(plain);
    EXPECT_GT(plain.DockAlignments() - plainBefore, 3);

    const int before = manager->DockAlignments();
    std::vector<TuxBar *> bars;
    {
        const TuxBarManagerUpdateLock lock(*manager);
        bars = build(*manager);
        {
            const TuxBarManagerUpdateLock nested(*manager);
        }
        EXPECT_EQ(manager->DockAlignments(), before);
    }
    EXPECT_EQ(manager->DockAlignments(), before + 1);
    EXPECT_EQ(placesOf(*manager, bars), placesOf(plain, plainBars));
    EXPECT_EQ(manager->Bars()->DockControl(dsTop)->RowCount(), 2);
}

// A command shown or hidden only in menus and hidden bars changes no window:
// the dock sites are not laid out for it; one on a shown bar is.
TEST_F(LayoutTest, ItemsOffScreenDoNotLayOutTheDockSites)
{
    TuxBar *shown = barOf(QStringLiteral("Eins"), 2);
    shown->SetVisible(true);
    TuxBar *hidden = barOf(QStringLiteral("Zwei"), 2);
    auto *menuOnly = new TuxBarSubItem(manager.get());
    menuOnly->SetName(QStringLiteral("Menü"));
    menuOnly->ItemLinks()->Add()->SetItem(manager->FindItemByName(QStringLiteral("Zwei0")));
    const int before = manager->DockAlignments();
    manager->FindItemByName(QStringLiteral("Zwei0"))->SetVisible(ivNever);
    manager->FindItemByName(QStringLiteral("Zwei1"))->SetVisible(ivNever);
    EXPECT_EQ(manager->DockAlignments(), before);
    const int length = shown->Control()->width();
    manager->FindItemByName(QStringLiteral("Eins1"))->SetVisible(ivNever);
    EXPECT_EQ(manager->DockAlignments(), before + 1);
    EXPECT_LT(shown->Control()->width(), length);
    // Shown again later, the hidden bar has its one visible link left.
    manager->FindItemByName(QStringLiteral("Zwei0"))->SetVisible(ivAlways);
    hidden->SetVisible(true);
    EXPECT_EQ(linksWithRect(hidden), 1);
}
