// The lookup list over a lookup table: the incremental search with its
// 2,000 ms reset kept per list, keys and rows, the empty row, item height and
// row count, the binding errors, lookup-field mode and a reference render.
#include "lookupedit/lookupcontrol.h"
#include "lookuptestdata.h"
#include "referenceimage.h"

#include <QApplication>
#include <QMouseEvent>

class LookupList : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QStringList n;
        for (const char *s : {"Adler", "Albrecht", "Bauer", "Becker", "Braun", "Fischer", "Hoffmann", "Koch",
                              "Krüger", "Lange", "Meier", "Müller", "Neumann", "Richter", "Schmidt", "Schulz",
                              "Wagner", "Weber", "Wolf", "Zimmermann"})
            n << QString::fromUtf8(s);
        createNames(db(), n);
        names = namesQuery(db());
        source = std::make_unique<TDataSource>(names.get());
        TClock::SetDefault(&clock);
    }
    void TearDown() override
    {
        TClock::SetDefault(nullptr);
        source.reset();
        names.reset();
        DbTest::TearDown();
    }
    // A stand-alone list: key ID, shown NAME.
    std::unique_ptr<TCeDBLookupList> list(int rows = 7)
    {
        auto l = std::make_unique<TCeDBLookupList>();
        l->SetLookupSource(source.get());
        l->SetLookupField("ID");
        l->SetLookupDisplay("NAME");
        l->SetRowCountHeight(rows);
        return l;
    }
    void typeKeys(TCeDBLookupList &l, const QString &s, int pauseMs = 100)
    {
        for (QChar c : s) {
            clock.Advance(pauseMs);
            l.SendKey(0, TShiftState(), c);
        }
    }
    QString shown() { return names->FieldByName("NAME")->AsString(); }
    TFakeClock clock;
    std::unique_ptr<TQuery> names;
    std::unique_ptr<TDataSource> source;
};
INSTANTIATE_TEST_SUITE_P(Standard, LookupList, ::testing::Values(TTestDriver::Standard));

TEST_P(LookupList, TypedKeysSearchTogetherWithinTwoSeconds)
{
    auto l = list();
    typeKeys(*l, "sch");
    EXPECT_EQ(l->SearchBuffer(), "Sch");                  // in the record's case
    EXPECT_EQ(l->ShownText(), "Schmidt");
    EXPECT_EQ(l->KeyText(), "15");
    typeKeys(*l, "u", 2000);                               // exactly 2,000 ms: still one search
    EXPECT_EQ(l->ShownText(), "Schulz");
    typeKeys(*l, "w", 2001);                               // more than 2,000 ms: a new search
    EXPECT_EQ(l->SearchBuffer(), "W");
    EXPECT_EQ(l->ShownText(), "Wagner");
    typeKeys(*l, "x");                                     // no "Wx": the buffer and record stay
    EXPECT_EQ(l->SearchBuffer(), "W");
    EXPECT_EQ(l->ShownText(), "Wagner");
    typeKeys(*l, "\b");
    EXPECT_EQ(l->SearchBuffer(), "");
    EXPECT_EQ(l->ShownText(), "Adler");                    // an empty search goes to the first record
    // "ü" finds "Krüger" through the case-insensitive SQL search.
    typeKeys(*l, QString::fromUtf8("KRÜ"));
    EXPECT_EQ(l->ShownText(), QString::fromUtf8("Krüger"));
}

TEST_P(LookupList, EachListKeepsItsOwnSearchTimeAndPopupsNeverReset)
{
    auto a = list(), b = list();
    typeKeys(*a, "w");
    clock.Advance(1500);
    typeKeys(*b, "b", 0);                                  // typing in another list ...
    typeKeys(*a, "o", 1000);                               // ... does not keep a's old search alive
    EXPECT_EQ(a->SearchBuffer(), "");                      // "o" alone finds nothing: a new empty search
    EXPECT_EQ(a->ShownText(), "Wagner");
}

TEST_P(LookupList, TheThirtyThirdCharacterStartsOver)
{
    db().execute("INSERT INTO NAMES (ID, NAME) VALUES (99, 'Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa')");
    names->Refresh();
    auto l = list();
    typeKeys(*l, QString(32, QLatin1Char('a')));
    EXPECT_EQ(l->SearchBuffer().size(), 32);
    EXPECT_EQ(l->KeyText(), "99");
    typeKeys(*l, "a");
    EXPECT_EQ(l->SearchBuffer(), "");
    EXPECT_EQ(l->ShownText(), "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");   // the first record
    EXPECT_EQ(names->RecNo(), 1);
}

TEST_P(LookupList, KeysStepThroughTheRecordsAndTheEmptyRow)
{
    auto l = list(10);
    l->SetDisplayEmpty("(keiner)");
    EXPECT_EQ(l->RowCount(), 10);
    struct Step
    {
        Word key;
        const char *shown;   // "" = the empty row
    } steps[] = {
        {VK_DOWN, "Adler"},   {VK_NEXT, "Krüger"},        // 10 rows with an empty row: 8 records
        {VK_NEXT, "Wagner"},  {VK_PRIOR, "Krüger"},
        {VK_END, "Zimmermann"}, {VK_HOME, "Adler"},
        {VK_UP, ""},          {VK_DOWN, "Adler"},
    };
    for (const Step &s : steps) {
        Word k = s.key;
        l->ListKeyDown(k, TShiftState());
        EXPECT_EQ(l->ShownText(), QString::fromUtf8(s.shown)) << s.key;
    }
    // Without an empty row a page is rows - 1 records.
    auto plain = list(7);
    Word k = VK_DOWN;
    plain->ListKeyDown(k, TShiftState());
    k = VK_NEXT;
    plain->ListKeyDown(k, TShiftState());
    EXPECT_EQ(plain->ShownText(), "Hoffmann");             // 6 records on from Adler
}

TEST_P(LookupList, RowsFollowTheFontAndStayBetweenOneAndFifty)
{
    auto l = list();
    const int fontHeight = QFontMetrics(l->Font().toQFont()).height();
    l->SetItemHeight(3);
    EXPECT_EQ(l->RowHeight(), fontHeight);
    l->SetItemHeight(fontHeight + 5);
    EXPECT_EQ(l->RowHeight(), fontHeight + 5);
    l->SetRowCountHeight(80);
    EXPECT_EQ(l->RowCount(), 50);
    l->SetRowCountHeight(0);
    EXPECT_EQ(l->RowCount(), 1);
    l->SetRowCountHeight(4);
    EXPECT_EQ(l->height(), 4 * l->RowHeight() + 4);
    l->resize(l->width(), 4 * l->RowHeight() + 4 + 7);     // snaps back to whole rows
    l->show();
    EXPECT_EQ(l->height(), 4 * l->RowHeight() + 4);
}

TEST_P(LookupList, CircularLinksAndLookupFieldModeAreRefused)
{
    auto l = list();
    try {
        l->SetDataSource(source.get());
        l->SetDataField("ID");
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Zirkuläre Datenverbindungen sind nicht erlaubt"));
    }

    // A data field that is a lookup field switches the list to its lookup.
    db().execute(QStringList{"CREATE TABLE ORDERS (NR INTEGER NOT NULL, NAMEID INTEGER, PRIMARY KEY (NR))"});
    db().execute("INSERT INTO ORDERS (NR, NAMEID) VALUES (1, 12)");
    TQuery orders(&db());
    orders.SQL << "SELECT * FROM ORDERS";
    orders.RequestLive = true;
    TLookupFieldDef d;
    d.FieldName = "KUNDE";
    d.KeyFields = "NAMEID";
    d.LookupDataSet = names.get();
    d.LookupKeyFields = "ID";
    d.LookupResultField = "NAME";
    orders.AddLookupField(d);
    orders.Open();
    TDataSource ordersSource(&orders);
    TCeDBLookupList bound;
    bound.SetDataSource(&ordersSource);
    bound.SetDataField("KUNDE");
    EXPECT_TRUE(bound.LookupFieldMode());
    EXPECT_EQ(bound.LookupField(), "");
    EXPECT_EQ(bound.LookupSource(), nullptr);
    EXPECT_EQ(bound.KeyText(), "12");
    EXPECT_EQ(bound.ShownText(), QString::fromUtf8("Müller"));
    for (auto set : std::initializer_list<std::function<void()>>{[&] { bound.SetLookupField("ID"); },
                                                                 [&] { bound.SetLookupSource(source.get()); }}) {
        try {
            set();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), "Eigenschaft bereits durch Lookup-Feld definiert");
        }
    }
    // Choosing another row writes the key field of the order.
    Word k = VK_DOWN;
    bound.ListKeyDown(k, TShiftState());
    EXPECT_EQ(orders.FieldByName("NAMEID")->AsInteger(), 13);
    EXPECT_EQ(orders.FieldByName("KUNDE")->AsString(), "Neumann");
    orders.Cancel();
}

TEST_P(LookupList, ChoosingTheEmptyRowWritesTheEmptyValue)
{
    db().execute(QStringList{"CREATE TABLE PICKS (NR INTEGER NOT NULL, NAMEID CHAR(10), PRIMARY KEY (NR))"});
    db().execute("INSERT INTO PICKS (NR, NAMEID) VALUES (1, '3')");
    TQuery picks(&db());
    picks.SQL << "SELECT * FROM PICKS";
    picks.RequestLive = true;
    picks.Open();
    TDataSource picksSource(&picks);
    auto l = list();
    l->SetDataSource(&picksSource);
    l->SetDataField("NAMEID");
    l->SetDisplayEmpty("(keiner)");
    EXPECT_EQ(l->ShownText(), "Bauer");
    Word k = VK_HOME;
    l->ListKeyDown(k, TShiftState());
    k = VK_UP;
    l->ListKeyDown(k, TShiftState());
    EXPECT_TRUE(picks.FieldByName("NAMEID")->IsNull());   // an empty EmptyValue clears the field
    EXPECT_EQ(l->ShownText(), "");
    l->SetEmptyValue("-");
    k = VK_DOWN;
    l->ListKeyDown(k, TShiftState());
    k = VK_UP;
    l->ListKeyDown(k, TShiftState());
    EXPECT_EQ(picks.FieldByName("NAMEID")->AsString(), "-");
    picks.Cancel();
}

TEST_P(LookupList, ClosedOrEmptyLookupTablesLeaveTheListInactive)
{
    auto l = list();
    names->Close();
    EXPECT_FALSE(l->ListActive());
    Word k = VK_DOWN;
    l->ListKeyDown(k, TShiftState());                      // nothing happens
    typeKeys(*l, "a");
    EXPECT_EQ(l->ShownText(), "");
    names->Open();
    EXPECT_TRUE(l->ListActive());
    db().execute("DELETE FROM NAMES");
    names->Refresh();
    typeKeys(*l, "a");
    EXPECT_EQ(l->ShownText(), "");
    k = VK_DOWN;
    l->ListKeyDown(k, TShiftState());
    EXPECT_EQ(l->KeyText(), "");
    // An unknown display field raises the dataset's error.
    EXPECT_THROW(l->SetLookupDisplay("VORNAME"), EDatabaseError);
}

TEST_P(LookupList, ClickPicksTheRowUnderTheMouse)
{
    auto l = list();
    l->show();
    l->activateWindow();
    QApplication::processEvents();
    const int rh = l->RowHeight();
    const TPoint at = l->ClientToWidget(TPoint(10, 2 * rh + 2));
    for (auto t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at.x, at.y), QPointF(l->mapToGlobal(QPoint(at.x, at.y))), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(l.get(), &e);
    }
    EXPECT_EQ(l->ShownText(), "Bauer");
}

TEST_P(LookupList, RendersTheEmptyRowAndTheSelectedRow)
{
    names->FieldByName("NAME")->setDisplayWidth(10);
    QWidget window;
    auto *l = new TCeDBLookupList(&window);
    l->SetLookupSource(source.get());
    l->SetLookupField("ID");
    l->SetLookupDisplay("NAME;CITY");
    l->SetDisplayEmpty("(keiner)");
    l->resize(180, 10);
    l->SetRowCountHeight(6);
    window.show();
    for (int i = 0; i < 2; ++i) {
        Word k = VK_DOWN;
        l->ListKeyDown(k, TShiftState());
    }
    EXPECT_EQ(l->ShownText(), "Albrecht");
    EXPECT_TRUE(matchesReference(l->grab().toImage(), "lookuplist_fixed"));
    l->SetListStyle(lsDelimited);
    EXPECT_TRUE(matchesReference(l->grab().toImage(), "lookuplist_delimited"));
}

namespace {

void mouse(QWidget *w, QEvent::Type type, int x, int y)
{
    QMouseEvent e(type, QPointF(x, y), QPointF(w->mapToGlobal(QPoint(x, y))), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST_P(LookupList, DraggingBelowTheListScrollsFasterTheFurtherAway)
{
    auto l = list(7);
    l->show();
    l->activateWindow();
    QApplication::processEvents();
    const int rh = l->RowHeight();
    const TPoint row1 = l->ClientToWidget(TPoint(5, rh + 2));
    mouse(l.get(), QEvent::MouseButtonPress, row1.x, row1.y);
    EXPECT_EQ(l->ShownText(), "Albrecht");
    // 5 pixels below the client: the last row, one step on, then a step every
    // 200 - 15 x 5 = 125 ms.
    const TPoint below = l->ClientToWidget(TPoint(5, l->ClientHeight() + 4));
    mouse(l.get(), QEvent::MouseMove, below.x, below.y);
    EXPECT_EQ(l->ShownText(), "Koch");
    clock.Advance(124);
    EXPECT_EQ(l->ShownText(), "Koch");
    clock.Advance(1);
    EXPECT_EQ(l->ShownText(), QString::fromUtf8("Krüger"));
    clock.Advance(125);
    EXPECT_EQ(l->ShownText(), "Lange");
    mouse(l.get(), QEvent::MouseButtonRelease, below.x, below.y);
    EXPECT_EQ(l->ShownText(), "Lange");
    clock.Advance(1000);                                   // tracking ended: no more steps
    EXPECT_EQ(l->ShownText(), "Lange");
}

TEST_P(LookupList, ScrollBarShowsWhereTheListStandsAndMovesIt)
{
    auto l = list(7);
    EXPECT_TRUE(l->ScrollBarVisible(SB_VERT));
    EXPECT_EQ(l->GetScrollPos(SB_VERT), 0);                // at the beginning
    l->SendScroll(SB_VERT, SB_PAGEDOWN);
    EXPECT_EQ(shown(), "Neumann");                         // 2 x 7 - 0 - 2 = 12 records on
    EXPECT_EQ(l->GetScrollPos(SB_VERT), 2);
    l->SendScroll(SB_VERT, SB_BOTTOM);
    EXPECT_EQ(shown(), "Zimmermann");
    EXPECT_EQ(l->GetScrollPos(SB_VERT), 4);
    l->SendScroll(SB_VERT, SB_TOP);
    EXPECT_EQ(shown(), "Adler");
    // Fewer records than rows: no thumb.
    db().execute("DELETE FROM NAMES WHERE ID > 3");
    names->Refresh();
    EXPECT_FALSE(l->ScrollBarVisible(SB_VERT));
}

TEST_P(LookupList, PicturesAreDrawnInTheirMarginBeforeTheText)
{
    auto l = list(3);
    l->resize(120, l->height());
    int asked = 0;
    l->OnGetImage = [&](TObject *, bool, QImage &g, int &margin) {
        ++asked;
        g = QImage(8, 8, QImage::Format_RGB32);
        g.fill(Qt::red);
        g.setPixel(0, 7, qRgb(255, 255, 255));           // the bottom-left pixel keys out white
        margin = 20;
    };
    const QImage img = l->PaintToImage();
    EXPECT_EQ(asked, 3);
    const TPoint centre = l->ClientToWidget(TPoint(10, l->RowHeight() / 2));
    EXPECT_EQ(QColor(img.pixel(centre.x, centre.y)), QColor(Qt::red));
    // No text left of the margin.
    bool dark = false;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < l->RowHeight(); ++y) {
            const TPoint p = l->ClientToWidget(TPoint(x, y));
            const QColor c(img.pixel(p.x, p.y));
            dark |= c.red() < 60 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_FALSE(dark);
}

TEST_P(LookupList, DoubleClickCountsOnlyOnTheCurrentRecord)
{
    auto l = list(7);
    l->show();
    l->activateWindow();
    QApplication::processEvents();
    int doubles = 0;
    l->OnDblClick = [&](TObject *) { ++doubles; };
    const int rh = l->RowHeight();
    auto dbl = [&](int row) {
        const TPoint at = l->ClientToWidget(TPoint(5, row * rh + 2));
        mouse(l.get(), QEvent::MouseButtonPress, at.x, at.y);
        mouse(l.get(), QEvent::MouseButtonRelease, at.x, at.y);
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at.x, at.y), QPointF(l->mapToGlobal(QPoint(at.x, at.y))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(l.get(), &e);
        mouse(l.get(), QEvent::MouseButtonRelease, at.x, at.y);
    };
    dbl(2);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(l->ShownText(), "Bauer");
    Word k = VK_DOWN;
    l->ListKeyDown(k, TShiftState());                      // the current record moves away ...
    const TPoint at = l->ClientToWidget(TPoint(5, 2 * rh + 2));
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at.x, at.y), QPointF(l->mapToGlobal(QPoint(at.x, at.y))),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(l.get(), &e);              // ... so a double click on Bauer's row is none
    EXPECT_EQ(doubles, 1);
}
