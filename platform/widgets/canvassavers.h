#pragma once
// Scope objects that put a canvas back as they found it, also when an
// exception passes: the font, the pen, the brush with the text and background
// colours and mode, or all of it with the origin. The clip has its own
// TClipSaver in canvas.h.
#include "platform/widgets/canvas.h"

// Restores the canvas font (and with it the text colour a font change sets).
class TFontSaver
{
public:
    explicit TFontSaver(TCanvas &c) : m_canvas(c), m_text(c.TextColor()) { m_font.Assign(c.Font); }
    ~TFontSaver()
    {
        m_canvas.Font.Assign(m_font);
        m_canvas.SetTextColor(m_text);
    }
    TFontSaver(const TFontSaver &) = delete;
    TFontSaver &operator=(const TFontSaver &) = delete;

private:
    TCanvas &m_canvas;
    TFont m_font;
    TColor m_text;
};

// Restores the pen and the pen position.
class TPenSaver
{
public:
    explicit TPenSaver(TCanvas &c) : m_canvas(c), m_pos(c.PenPos()) { m_pen.Assign(c.Pen); }
    ~TPenSaver()
    {
        m_canvas.Pen.Assign(m_pen);
        m_canvas.MoveTo(m_pos.x, m_pos.y);
    }
    TPenSaver(const TPenSaver &) = delete;
    TPenSaver &operator=(const TPenSaver &) = delete;

private:
    TCanvas &m_canvas;
    TPen m_pen;
    TPoint m_pos;
};

// Restores the brush and the background colour and mode a brush change sets.
class TBrushSaver
{
public:
    explicit TBrushSaver(TCanvas &c) : m_canvas(c), m_bk(c.BkColor()), m_mode(c.BkMode()) { m_brush.Assign(c.Brush); }
    ~TBrushSaver()
    {
        m_canvas.Brush.Assign(m_brush);
        m_canvas.SetBkColor(m_bk);
        m_canvas.SetBkMode(m_mode);
    }
    TBrushSaver(const TBrushSaver &) = delete;
    TBrushSaver &operator=(const TBrushSaver &) = delete;

private:
    TCanvas &m_canvas;
    TBrush m_brush;
    TColor m_bk;
    int m_mode;
};

// Restores font, pen, brush, colours, background mode, origin and clip: a
// drawing routine that changes any of them leaves no trace behind.
class TCanvasSaver
{
public:
    explicit TCanvasSaver(TCanvas &c) : m_clip(c), m_font(c), m_pen(c), m_brush(c), m_canvas(c), m_origin(c.Origin()) {}
    ~TCanvasSaver() { m_canvas.SetOrigin(m_origin.x, m_origin.y); }
    TCanvasSaver(const TCanvasSaver &) = delete;
    TCanvasSaver &operator=(const TCanvasSaver &) = delete;

private:
    // The clip is saved first so that it is restored last, after the origin.
    TClipSaver m_clip;
    TFontSaver m_font;
    TPenSaver m_pen;
    TBrushSaver m_brush;
    TCanvas &m_canvas;
    TPoint m_origin;
};
