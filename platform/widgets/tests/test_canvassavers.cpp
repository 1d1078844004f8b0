// The canvas savers and the update bracket: everything comes back at the end
// of the scope, on the normal way out and when an exception leaves it.
#include "platform/widgets/canvassavers.h"
#include "platform/widgets/updatebracket.h"

#include <QImage>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// What a drawing routine may leave changed on a canvas.
struct CanvasState
{
    QString fontName;
    int fontSize;
    TColor text, bk, pen, brush;
    int mode, penWidth;
    TBrushStyle brushStyle;
    TPoint penPos, origin;
    TRect clip;
    bool hasClip;

    static CanvasState of(const TCanvas &c)
    {
        return {c.Font.Name(), c.Font.Size(), c.TextColor(), c.BkColor(), c.Pen.Color(), c.Brush.Color(),
                c.BkMode(), c.Pen.Width(), c.Brush.Style(), c.PenPos(), c.Origin(), c.ClipRect(), c.HasClip()};
    }
    bool operator==(const CanvasState &) const = default;
};

void scribble(TCanvas &c)
{
    c.Font.SetName(QStringLiteral("Courier New"));
    c.Font.SetSize(14);
    c.Font.SetColor(clRed);
    c.SetTextColor(clLime);
    c.Pen.SetColor(clBlue);
    c.Pen.SetWidth(3);
    c.MoveTo(7, 8);
    c.Brush.SetColor(clYellow);
    c.Brush.SetStyle(bsClear);
    c.SetBkColor(clAqua);
    c.SetOrigin(5, 6);
    c.IntersectClipRect(TRect(0, 0, 4, 4));
}

TEST(CanvasSavers, TheCanvasComesBackAsItWas)
{
    QImage img(40, 40, QImage::Format_RGB32);
    TCanvas c(&img);
    c.SetClipRect(TRect(2, 2, 30, 30));
    c.MoveTo(1, 1);
    const CanvasState before = CanvasState::of(c);

    {
        TCanvasSaver keep(c);
        scribble(c);
        EXPECT_NE(CanvasState::of(c), before);
    }
    EXPECT_EQ(CanvasState::of(c), before);

    try {
        TCanvasSaver keep(c);
        scribble(c);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(CanvasState::of(c), before);

    // The single savers restore only their part.
    {
        TFontSaver font(c);
        TPenSaver pen(c);
        TBrushSaver brush(c);
        scribble(c);
    }
    CanvasState partly = CanvasState::of(c);
    EXPECT_EQ(partly.origin, TPoint(5, 6));
    partly.origin = before.origin;
    partly.clip = before.clip;
    EXPECT_EQ(partly, before);
}

struct Counted
{
    int begins = 0, ends = 0, depth = 0;
    bool failOnEnd = false;
    void BeginUpdate() { ++begins; ++depth; }
    void EndUpdate()
    {
        ++ends;
        --depth;
        if (failOnEnd)
            throw std::runtime_error("end failed");
    }
};

TEST(UpdateBracket, EndsTheUpdateOnEveryWayOut)
{
    Counted o;
    {
        TUpdateBracket outer(o);
        TUpdateBracket inner(o);
        EXPECT_EQ(o.depth, 2);
    }
    EXPECT_EQ(o.depth, 0);

    // An exception in the scope: the update ends, the exception passes.
    EXPECT_THROW({
        TUpdateBracket b(o);
        throw std::logic_error("work failed");
    }, std::logic_error);
    EXPECT_EQ(o.depth, 0);

    // A failing EndUpdate is reported when nothing else went wrong ...
    o.failOnEnd = true;
    EXPECT_THROW({ TUpdateBracket b(o); }, std::runtime_error);
    // ... and does not hide the first error.
    try {
        TUpdateBracket b(o);
        throw std::logic_error("work failed");
    } catch (const std::logic_error &) {
    } catch (...) {
        ADD_FAILURE() << "the first error was replaced";
    }
    EXPECT_EQ(o.depth, 0);
    EXPECT_EQ(o.begins, o.ends);
}

} // namespace
