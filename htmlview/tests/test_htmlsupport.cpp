// Support objects: path helpers, image maps, token buffers, indent manager.
#include "htmlview/htmlsupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

TEST(Paths, UrlToFilePath)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a%20b.htm", "a b.htm"},
        {"%20a.htm", "%20a.htm"},         // a leading "%" is not decoded and stops decoding
        {"x%2541", "xA"},                 // %25 -> "%", then %41 -> "A"
        {"x%zz%20", "x%zz%20"},           // a bad pair stops decoding
        {"x%2", "x%2"},
        {"file:///home/u/a.htm", "/home/u/a.htm"},
        {"FILE:///home/u/a.htm", "/home/u/a.htm"},
        {"file://host/a.htm", "host/a.htm"},
        {"plain.htm", "plain.htm"},
        {"file:plain", "file:plain"},
        {"dir/a%2Fb", "dir/a/b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UrlToFilePath(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(ServerUrlToFilePath(QStringLiteral("/img/a.gif"), QStringLiteral("/srv/www")), QStringLiteral("/srv/www/img/a.gif"));
    EXPECT_EQ(ServerUrlToFilePath(QStringLiteral("img/a.gif"), QStringLiteral("/srv/www")), QStringLiteral("img/a.gif"));
    EXPECT_EQ(ServerUrlToFilePath(QString(), QStringLiteral("/srv")), QString());
}

TEST(Helpers, TrimSpacesSmallerLargerAndStreamLines)
{
    EXPECT_EQ(TrimSpaces(QByteArray("\x01 \tab c\r\n")), QByteArray("ab c"));
    EXPECT_EQ(TrimSpaces(QStringLiteral("  ")), QString());
    EXPECT_EQ(SmallerOf(-3, 2), -3);
    EXPECT_EQ(LargerOf(-3, 2), 2);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    WriteStreamLine(b, "abc", 2);
    EXPECT_EQ(b.data(), QByteArray("ab\r\n"));
}

namespace {

TAttributeList Area(std::initializer_list<std::pair<int, const char *>> attrs)
{
    TAttributeList list;
    for (const auto &[sym, text] : attrs)
        list.Add(std::make_unique<TAttribute>(sym, QByteArray(text), 0));
    return list;
}

} // namespace

TEST(ImageMap, ShapesAndCoordinates)
{
    TMapItem map;
    map.AddShape(Area({{HrefSy, "rect.htm"}, {CoordsSy, "0,0,10,10"}, {TargetSy, "main"}}));
    map.AddShape(Area({{HrefSy, "circle.htm"}, {ShapeSy, "CIRCLE"}, {CoordsSy, " 50, 20  ,,5 "}}));
    map.AddShape(Area({{HrefSy, "poly5.htm"}, {ShapeSy, "polygon"}, {CoordsSy, "0 0 9 9 4"}}));
    map.AddShape(Area({{HrefSy, "few.htm"}, {CoordsSy, "1,2,3"}}));
    map.AddShape(Area({{HrefSy, "tri.htm"}, {ShapeSy, "poly"}, {CoordsSy, "100,0 120,0 110,20"}}));
    ASSERT_EQ(map.AreaCount(), 3);
    struct Case {
        int x, y;
        const char *url; // nullptr: no link
    } cases[] = {{0, 0, "rect.htm"},    {10, 10, "rect.htm"}, {11, 5, nullptr},  {50, 20, "circle.htm"},
                 {55, 20, "circle.htm"}, {56, 20, nullptr},   {110, 5, "tri.htm"}, {101, 18, nullptr}};
    for (const Case &c : cases) {
        std::unique_ptr<TUrlTarget> target;
        const bool hit = map.LinkAtPoint(c.x, c.y, target);
        EXPECT_EQ(hit, c.url != nullptr) << c.x << "," << c.y;
        if (hit && c.url) {
            EXPECT_EQ(target->Url, QByteArray(c.url));
        }
    }
    std::unique_ptr<TUrlTarget> target;
    ASSERT_TRUE(map.LinkAtPoint(5, 5, target));
    EXPECT_EQ(target->Target, "main");
}

TEST(ImageMap, TheFirstAreaHoldingThePointDecidesEvenWithoutALink)
{
    TMapItem map;
    map.AddShape(Area({{HrefSy, "first.htm"}, {NoHrefSy, ""}, {CoordsSy, "0,0,10,10"}}));
    map.AddShape(Area({{HrefSy, "second.htm"}, {CoordsSy, "0,0,20,20"}}));
    std::unique_ptr<TUrlTarget> target;
    EXPECT_FALSE(map.LinkAtPoint(5, 5, target));
    EXPECT_TRUE(map.LinkAtPoint(15, 15, target));
    EXPECT_EQ(target->Url, "second.htm");
    TMapItem overlap;
    overlap.AddShape(Area({{HrefSy, "a"}, {CoordsSy, "0,0,10,10"}}));
    overlap.AddShape(Area({{HrefSy, "b"}, {CoordsSy, "0,0,10,10"}}));
    ASSERT_TRUE(overlap.LinkAtPoint(1, 1, target));
    EXPECT_EQ(target->Url, "a");
}

TEST(TokenBuffer, PositionsGrowInStepsOfFifty)
{
    TokenObj t;
    for (int i = 0; i < 300; ++i)
        t.AppendChar('x', i);
    EXPECT_EQ(t.Capacity(), 300);
    t.AppendChar('y', 1000);
    EXPECT_EQ(t.Capacity(), 350);
    EXPECT_EQ(t.Position(300), 1000);
    TokenObj other;
    for (int i = 0; i < 100; ++i)
        other.AppendChar('z', 2000 + i);
    t.AppendToken(other);
    EXPECT_EQ(t.Capacity(), 451);
    EXPECT_EQ(t.Leng(), 401);
    EXPECT_EQ(t.Position(400), 2099);
    t.ResetText();
    EXPECT_EQ(t.Leng(), 0);
    EXPECT_EQ(t.Capacity(), 451);
}

TEST(UrlTarget, SetAndClear)
{
    TUrlTarget t;
    const QByteArray url("a.htm"), frame("main");
    t.SetLink(&url, nullptr);
    t.SetLink(nullptr, &frame);
    EXPECT_EQ(t.Url, "a.htm");
    EXPECT_EQ(t.Target, "main");
    t.ClearLink();
    EXPECT_TRUE(t.Url.isEmpty() && t.Target.isEmpty());
}

TEST(IndentManager, ListLevelsOpenAndClose)
{
    IndentManagerBasic im;
    im.StartBlock(10, 500);
    im.SetListLevel(100, 2);
    ASSERT_EQ(im.LeftIndents.Count(), 2);
    EXPECT_EQ(im.LeftIndents[0]->X, ListIndent);
    EXPECT_EQ(im.LeftIndents[1]->X, 2 * ListIndent);
    EXPECT_EQ(im.LeftEdgeAt(150), 10 + 2 * ListIndent);
    EXPECT_EQ(im.LeftEdgeAt(99), 10);
    im.SetListLevel(300, 0);
    EXPECT_EQ(im.LeftIndents[0]->YB, 299);
    EXPECT_EQ(im.LeftIndents[1]->YB, 299);
    EXPECT_EQ(im.LeftIndents[1]->Lev, 0);
    EXPECT_EQ(im.LeftEdgeAt(298), 10 + 2 * ListIndent);
    EXPECT_EQ(im.LeftEdgeAt(299), 10);
    EXPECT_EQ(im.FloatsBottom(), 299); // closed levels count as floats
    im.SetDefListLevel(400, 1);
    EXPECT_EQ(im.CurrentLevel, 1);
    EXPECT_EQ(im.LeftEdgeAt(400), 10 + 15);
    im.SetDefListLevel(410, 3); // not the next level: nothing
    EXPECT_EQ(im.CurrentLevel, 1);
    im.SetDefListLevel(420, 0);
    EXPECT_EQ(im.CurrentLevel, 0);
    EXPECT_EQ(im.LeftEdgeAt(420), 10);
}

TEST(IndentManager, FloatsOnBothSides)
{
    IndentManagerBasic im;
    im.StartBlock(0, 400);
    im.AddFloat(0, 100, Left, 50);
    im.AddFloat(10, 30, Left, 20);
    im.AddFloat(0, 80, Right, 70);
    im.AddFloat(0, 80, Centered, 70);
    EXPECT_EQ(im.LeftIndents.Count(), 2);
    EXPECT_EQ(im.RightIndents.Count(), 1);
    EXPECT_EQ(im.LeftEdgeAt(15), 130);
    EXPECT_EQ(im.LeftEdgeAt(40), 100);
    EXPECT_EQ(im.RightEdgeAt(60), 320);
    EXPECT_EQ(im.RightEdgeAt(70), 400);
    EXPECT_EQ(im.FloatsBottom(), 70);
    int cl = 0, cr = 0;
    im.ClearBelowFloats(cl, cr);
    EXPECT_EQ(cl, 51);
    EXPECT_EQ(cr, 71);
    // Outside lists the reference is the last level-0 record, the 130 float.
    EXPECT_EQ(im.BelowWiderFloatsY(), 1);
    im.SetListLevel(0, 1); // list offset 130 + 35 at y 0 .. open
    im.AddFloat(5, 400, Left, 10);
    EXPECT_EQ(im.BelowWiderFloatsY(), 16);
    im.ClearRecords();
    im.ClearBelowFloats(cl, cr);
    EXPECT_EQ(cl, 0);
    EXPECT_EQ(cr, 0);
    EXPECT_EQ(im.BelowWiderFloatsY(), 1);
}
