// Tables: the grid, column widths, row heights, captions, floating tables and the
// messages of layout, measured without a window.
#include "htmlview/drawhelpers.h"
#include "htmlview/htmlsection.h"
#include "htmlview/htmltable.h"
#include "htmlview/tests/fixedmetrics.h"

#include <QImage>
#include <gtest/gtest.h>
#include <numeric>

namespace {

ThtmlTable *FirstTable(const TCell &Cell)
{
    for (const auto &b : Cell.Blocks)
        if (auto *t = dynamic_cast<ThtmlTable *>(b.get()))
            return t;
    return nullptr;
}

int ColumnSum(const ThtmlTable &T) { return std::accumulate(T.Widths.begin(), T.Widths.end(), 0); }

} // namespace

TEST(TableGrid, SpansMakeTheGrid)
{
    struct Case {
        const char *html;
        int cols, rows;
    } cases[] = {
        {"<table><tr><td>a<td>b<tr><td colspan=3>c</table>", 3, 2},
        {"<table><tr><td rowspan=9>a<td>b<tr><td>c</table>", 2, 2},
        {"<table><tr><td colspan=2 rowspan=2>a<td>b<tr><td>c</table>", 3, 2},
        {"<table><td>implicit row<td>second</table>", 2, 1},
    };
    for (const Case &c : cases) {
        TLaidOut doc(c.html);
        ThtmlTable *t = FirstTable(doc.List);
        ASSERT_TRUE(t) << c.html;
        EXPECT_EQ(t->NumCols, c.cols) << c.html;
        EXPECT_EQ(int(t->Rows.size()), c.rows) << c.html;
    }
    // The row span is cut to the rows that remain and the cell spans their height.
    TLaidOut cut("<table cellspacing=0 cellpadding=0><tr><td rowspan=9>a<td>b<tr><td>c</table>");
    ThtmlTable *t = FirstTable(cut.List);
    TCellObj *tall = t->Rows[0]->Cells[0].get();
    EXPECT_EQ(tall->RowSpan, 2);
    EXPECT_EQ(tall->Ht, t->Rows[0]->RowHeight + t->Rows[1]->RowHeight);
    EXPECT_TRUE(t->Rows[1]->Cells[0]->IsPlaceholder());
}

TEST(TableWidths, RequestedAndContentWidths)
{
    // WIDTH=50% of 600 pixels: the columns share 300 minus the spacing.
    TLaidOut half("<table width=50%><tr><td>a<td>b</table>", 600);
    ThtmlTable *t = FirstTable(half.List);
    ASSERT_TRUE(t);
    EXPECT_EQ(ColumnSum(*t), 300 - t->CellSpacing);
    EXPECT_EQ(t->TableWidth, 300);

    // Without WIDTH a table is as wide as its content when that fits: each
    // column its maximum (text width + 2 x padding + spacing).
    TLaidOut narrow("<table cellpadding=1 cellspacing=2><tr><td>aaaa<td>bb</table>", 600);
    t = FirstTable(narrow.List);
    EXPECT_EQ(t->Widths, (std::vector<int>{4 * 6 + 4, 2 * 6 + 4}));
    EXPECT_EQ(t->TableWidth, 2 + 28 + 16);

    // Too little room: each column gets its minimum (its widest word), the rest
    // of the room is shared in proportion to what the columns would want more.
    TLaidOut squeezed("<table cellpadding=0 cellspacing=0><tr><td>aa aa aa aa<td>bbbb bbbb bbbb bbbb</table>", 100);
    t = FirstTable(squeezed.List);
    EXPECT_EQ(ColumnSum(*t), 100);
    EXPECT_GE(t->Widths[0], 2 * 6);
    EXPECT_GE(t->Widths[1], 4 * 6);
    EXPECT_LT(t->Widths[0], t->Widths[1]);

    // A percentage column takes its share of the table's WIDTH.
    TLaidOut pct("<table width=400 cellspacing=0 cellpadding=0><tr><td width=25%>a<td>b</table>", 600);
    t = FirstTable(pct.List);
    EXPECT_EQ(t->Widths, (std::vector<int>{100, 300}));
}

TEST(TableHeights, RowsAlignmentAndCaptions)
{
    TLaidOut doc("<table cellspacing=0 cellpadding=0><caption align=bottom>under</caption>"
                 "<tr><td height=60>tall<td valign=bottom>low<td valign=top>high<td>middle</table>after",
                 600);
    ThtmlTable *t = FirstTable(doc.List);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Rows[0]->RowHeight, 60);
    TCellObj *low = t->Rows[0]->Cells[1].get();
    TCellObj *high = t->Rows[0]->Cells[2].get();
    TCellObj *middle = t->Rows[0]->Cells[3].get();
    EXPECT_EQ(low->YIndent, 60 - 14);
    EXPECT_EQ(high->YIndent, 0);
    EXPECT_EQ(middle->YIndent, (60 - 14) / 2);
    EXPECT_EQ(low->Cell->YValue, t->YValue + 46);
    ASSERT_TRUE(t->Caption);
    EXPECT_FALSE(t->TopCaption);
    EXPECT_EQ(t->Caption->Cell->YValue, t->YValue + t->TableHeight);
    EXPECT_EQ(t->SectionHeight, t->TableHeight + 14);
}

TEST(TableLayout, FloatingTableLetsTextFlowBeside)
{
    TLaidOut doc("<table align=left width=100 cellspacing=0><tr><td>x</table>text beside", 600);
    ThtmlTable *t = FirstTable(doc.List);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->SectionHeight, 0);
    TSection *after = nullptr;
    for (const auto &b : doc.List.Blocks)
        if (auto *s = dynamic_cast<TSection *>(b.get()); s && s->Buff.contains("beside"))
            after = s;
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Lines[0].LineIndent, t->TotalWidth + t->HSpace + 1);
}

TEST(TableLayout, TooManyColumnsIsReportedOnceAndTheRestLaysOut)
{
    QByteArray wide = "<table><tr>" + QByteArray("<td>x").repeated(201) + "</table>";
    QByteArray html = "before" + wide + "<p>middle" + wide + "<p>after";
    TSectionList list;
    TAnchorList anchors;
    ParseHtmlBuffer(list, anchors, html);
    QStringList shown;
    list.OnLayoutError = [&](const QString &m) { shown << m; };
    TFixedMetrics metrics;
    int maxWidth = 0;
    const int height = list.DoLayout(metrics, 600, maxWidth);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Table has too many Columns")});
    EXPECT_EQ(FirstTable(list), nullptr);
    bool afterLaidOut = false;
    for (const auto &b : list.Blocks)
        if (auto *s = dynamic_cast<TSection *>(b.get()); s && s->Buff == "after")
            afterLaidOut = !s->Lines.empty() && s->YValue > 0;
    EXPECT_TRUE(afterLaidOut);
    EXPECT_GT(height, 0);
}

TEST(TablePaint, EmptyCellsShowNeitherBackgroundNorBorder)
{
    TLaidOut doc("<table border=1 cellspacing=0><tr><td bgcolor=red width=40 height=40></td>"
                 "<td bgcolor=blue width=40 height=40>x</td></table>",
                 600);
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        doc.List.DoPaint(p, img.rect(), 0, 0, 200);
    }
    int red = 0, blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            red += img.pixel(x, y) == qRgb(255, 0, 0);
            blue += img.pixel(x, y) == qRgb(0, 0, 255);
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(blue, 30 * 30);
}

TEST(TablePaint, BordersFarDownThePageAreDrawn)
{
    // A sunken frame from above the page to 5000 pixels down: its bottom edge
    // lies where it belongs, not at a fixed limit.
    QImage img(60, 5100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setClipRect(QRect(0, 4900, 60, 200));
        Draw3DFrame(p, Qt::white, 10, -100, 50, 5000, false);
    }
    EXPECT_NE(img.pixel(30, 5000), qRgb(255, 255, 255));
    EXPECT_NE(img.pixel(10, 4950), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(30, 3000), qRgb(255, 255, 255));
}
