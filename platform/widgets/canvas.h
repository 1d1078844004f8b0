#pragma once
// TCanvas: the classic drawing surface of our controls, over a QPainter.
//
// Coordinates are pixels with exclusive right/bottom edges. Like a device
// context the canvas keeps a text colour, a background colour and a background
// mode: changing Font sets the text colour to Font.Color, changing Brush sets the
// background colour to Brush.Color and the mode to TRANSPARENT for bsClear, else
// OPAQUE; SetTextColor / SetBkColor / SetBkMode override that until the next change.
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/shapedtexts.h"
#include "platform/widgets/wintypes.h"
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>
#include <vector>

// The horizontal DT_ flag of a text alignment.
inline unsigned AlignmentTextFlags(TAlignment a)
{
    switch (a) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

class TCanvas
{
public:
    // Paints on a device (QImage, QPixmap, QWidget) with a painter of its own.
    explicit TCanvas(QPaintDevice *device);
    // Paints through a painter the caller owns (a paint event).
    explicit TCanvas(QPainter *painter);
    ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    QPainter *Painter() const { return m_painter; }

    TFont Font;
    TPen Pen;
    TBrush Brush;

    // ---- device-context state ----
    TColor TextColor() const { return m_textColor; }
    TColor SetTextColor(TColor c) { TColor o = m_textColor; m_textColor = c; return o; }
    TColor BkColor() const { return m_bkColor; }
    TColor SetBkColor(TColor c) { TColor o = m_bkColor; m_bkColor = c; return o; }
    int BkMode() const { return m_bkMode; }
    int SetBkMode(int mode) { int o = m_bkMode; m_bkMode = mode; return o; }
    // Moves the origin: drawing at (0, 0) lands on device point (x, y).
    void SetOrigin(int x, int y);
    TPoint Origin() const { return m_origin; }

    // ---- shapes ----
    void FillRect(const TRect &r);                         // with the brush; bsClear fills nothing
    void FillRect(const TRect &r, TColor color);            // solid, brush unchanged
    void FrameRect(const TRect &r);                         // 1-pixel frame in the brush colour
    void Rectangle(const TRect &r);                         // pen outline inside r, brush inside
    void Rectangle(int l, int t, int r, int b) { Rectangle(TRect(l, t, r, b)); }
    void Ellipse(const TRect &r);
    void MoveTo(int x, int y) { m_penPos = TPoint(x, y); }
    void LineTo(int x, int y);                              // the end point is not drawn
    TPoint PenPos() const { return m_penPos; }
    void Polyline(const std::vector<TPoint> &pts);
    void Polygon(const std::vector<TPoint> &pts);           // filled with the brush, outlined with the pen
    TColor Pixel(int x, int y) const;                       // clNone outside an image device
    void SetPixel(int x, int y, TColor c);
    void InvertRect(const TRect &r);
    // Inverts every other pixel of the 1-pixel outline (a dotted focus frame);
    // drawing it twice removes it.
    void DrawFocusRect(const TRect &r);

    // ---- text ----
    int TextWidth(const QString &s) const;
    int TextHeight(const QString &s = QStringLiteral("Wg")) const;
    TSize TextExtent(const QString &s) const;
    QFontMetrics FontMetrics() const;
    void TextOut(int x, int y, const QString &s);
    // Text at (x, y) clipped to r; r is filled with the brush first unless bsClear.
    void TextRect(const TRect &r, int x, int y, const QString &s);
    // length < 0: the whole text. rect may be null.
    void ExtTextOut(int x, int y, unsigned options, const TRect *rect, const QString &s, int length = -1);
    // The classic DrawText with DT_xxx formats; returns the text height (with
    // DT_VCENTER/DT_BOTTOM the offset from r.top to the text's bottom). With
    // DT_CALCRECT nothing is drawn and r gets the needed size.
    int DrawText(const QString &s, TRect &r, unsigned format, int length = -1);
    // The single-line texts this canvas has laid out so far: a text measured
    // or drawn again in the same font is laid out once (a grid's column
    // repeats its values from row to row), and one measured or drawn before
    // in that font (a bar's caption when the bar was laid out, the last
    // paint's values) is not laid out again (see shapedtexts.h).
    int ShapedTextCount() const { return m_shapedCount; }

    // ---- 3-D frames ----
    bool DrawEdge(TRect &r, unsigned edge, unsigned flags);
    bool DrawFrameControl(TRect &r, unsigned type, unsigned state);

    // ---- pictures ----
    void Draw(int x, int y, const QImage &img);
    void StretchDraw(const TRect &r, const QImage &img);
    void CopyRect(const TRect &dest, const QImage &src, const TRect &srcRect);

    // ---- clipping ----
    void SaveClip();
    void RestoreClip();
    void IntersectClipRect(const TRect &r);
    void ExcludeClipRect(const TRect &r);
    void SetClipRect(const TRect &r);                       // replaces the clip
    void RemoveClip();
    bool HasClip() const;
    TRect ClipRect() const;                                 // bounding box, in canvas coordinates
    bool RectVisible(const TRect &r) const;

    // The size of the surface in pixels.
    TSize DeviceSize() const;

private:
    void init();
    void fillWith(const TRect &r, const TBrush &b);
    template <typename Paint> void fillBands(const QRect &r, const Paint &paint);
    QBrush qbrush(const TBrush &b) const;
    QPen qpen() const;
    void drawLineRaw(int x1, int y1, int x2, int y2, const QColor &c);
    void hLine(int x1, int x2, int y, const QColor &c);
    void vLine(int x, int y1, int y2, const QColor &c);
    void drawTextLine(int x, int y, const QString &s, int underlineAt, bool expandTabs);
    int lineWidth(const QString &s, bool expandTabs) const;
    int probeWidth(const QString &s, bool expandTabs) const;
    void drawCheckMark(const TRect &box, const QColor &c);
    void drawArrow(const TRect &r, int dir, const QColor &c);
    const QFont &qfont() const;
    // Puts the canvas font on the painter unless it is there already (setting
    // a font makes the painter look its glyph engine up again).
    void applyFont();
    // A single-line text shaped once in the current font: its width for the
    // measuring calls and its glyphs for drawing, from the texts shaped in
    // the font for the run (the slot's), so a cell measured and then drawn,
    // and a value the rows repeat, are shaped once.
    const TShapedText &shaped(const QString &s) const;
    void drawShaped(int x, int y, const QString &s);
    QRegion deviceClip() const;
    void setDeviceClip(const QRegion &r, bool on);

    std::unique_ptr<QPainter> m_own;
    QPainter *m_painter = nullptr;
    TColor m_textColor = clWindowText;
    TColor m_bkColor = clWhite;
    int m_bkMode = OPAQUE;
    TPoint m_penPos;
    TPoint m_origin;
    // The fonts built for the canvas font states used lately (painting
    // switches between a few: the cells', the header's, a bold one), each
    // with its metrics; m_fontSlot is the current one.
    struct FontSlot
    {
        QString name;
        int size = 0;
        TFontStyles style = 0;
        QFont font;
        std::unique_ptr<QFontMetrics> metrics;
        std::shared_ptr<TShapedTexts> texts;
    };
    static constexpr int kFontSlots = 4;
    mutable FontSlot m_fonts[kFontSlots];
    mutable int m_fontSlot = -1;
    mutable int m_nextFontSlot = 0;
    mutable bool m_fontDirty = true;
    mutable int m_shapedCount = 0;
    bool m_regionClip = false;  // the clip may be more than one rectangle
    struct ClipState { bool on; QRegion region; };
    std::vector<ClipState> m_clipStack;
};

// Saves the clip on construction and restores it on destruction.
class TClipSaver
{
public:
    explicit TClipSaver(TCanvas &c) : m_canvas(c) { m_canvas.SaveClip(); }
    ~TClipSaver() { m_canvas.RestoreClip(); }
    TClipSaver(const TClipSaver &) = delete;
    TClipSaver &operator=(const TClipSaver &) = delete;

private:
    TCanvas &m_canvas;
};
