#pragma once
// Colours, fonts, pens and brushes of our controls.
//
// System colours are taken from the application palette on every call, so a
// palette change shows at the next paint. clNone and clDefault are sentinels
// that callers test before drawing; resolving them gives a transparent QColor.
#include "platform/widgets/wintypes.h"
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <functional>

// The palette colour of a system-colour index (COLOR_xxx) as 0x00BBGGRR.
COLORREF GetSysColor(int index);
// Any TColor as 0x00BBGGRR; system colours are resolved, clNone/clDefault give
// their own value unchanged (callers check them first).
COLORREF ColorToRGB(TColor color);
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor &c);

// ---- Font ----------------------------------------------------------------------
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// What of a font decides its metrics (its colour does not): for a control
// that keeps what it measured while its fonts stay the same.
struct TFontFace
{
    QString name;
    int size = 0;
    TFontStyles style = 0;
    bool operator==(const TFontFace &) const = default;
};

// Size is in points at 96 DPI; Height is the classic negative pixel height
// (-MulDiv(Size, 96, 72)). The default is "MS Sans Serif" 8, black.
class TFont
{
public:
    TFont();
    QString Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; Changed(); }
    int Size() const { return m_size; }
    void SetSize(int pt) { m_size = pt; Changed(); }
    int Height() const { return -MulDiv(m_size, 96, 72); }
    void SetHeight(int h) { m_size = MulDiv(h < 0 ? -h : h, 72, 96); Changed(); }
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles s) { m_style = s; Changed(); }
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; Changed(); }
    void Assign(const TFont &o);
    bool operator==(const TFont &o) const;
    bool operator!=(const TFont &o) const { return !(*this == o); }
    TFontFace Face() const { return {m_name, m_size, m_style}; }
    QFont toQFont() const;
    // toQFont for measuring and drawing: in the family Qt draws the name in
    // (FontForDrawing); a font saved, exported or shown by its name keeps
    // toQFont's.
    QFont toDrawingFont() const;
    // A font of Qt's description (its point size, 8 when it has none) in color.
    static TFont fromQFont(const QFont &f, TColor color = clWindowText);

    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    QString m_name;
    int m_size = 8;
    TFontStyles m_style = 0;
    TColor m_color = clWindowText;
};

// ---- Pen -----------------------------------------------------------------------
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// pmCopy draws the colour; pmNot and pmXor invert what is there (used for
// feedback on our own surfaces; on the screen use an overlay instead).
enum TPenMode { pmCopy, pmNot, pmXor, pmNotXor };

class TPen
{
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    int Width() const { return m_width; }
    void SetWidth(int w) { m_width = w < 1 ? 1 : w; }
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle s) { m_style = s; }
    TPenMode Mode() const { return m_mode; }
    void SetMode(TPenMode m) { m_mode = m; }
    void Assign(const TPen &o) { *this = o; }

private:
    TColor m_color = clBlack;
    int m_width = 1;
    TPenStyle m_style = psSolid;
    TPenMode m_mode = pmCopy;
};

// ---- Brush ---------------------------------------------------------------------
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross, bsPattern };

// A pattern brush tiles its bitmap from the surface's origin. A monochrome
// pattern (SetMonoPattern) takes its two colours when it is used: set bits in
// the text colour, clear bits in the background colour of the canvas.
class TBrush
{
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; if (m_style == bsClear) m_style = bsSolid; Changed(); }
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle s) { m_style = s; Changed(); }
    // A coloured pattern (pixels used as they are).
    const QImage &Bitmap() const { return m_bitmap; }
    void SetBitmap(const QImage &img);
    // An 8 x 8 monochrome pattern: row r, bit (7 - c) set means pixel (c, r) is set.
    void SetMonoPattern(const uint8_t rows[8]);
    bool IsMonoPattern() const { return m_mono; }
    const uint8_t *MonoRows() const { return m_rows; }
    void Assign(const TBrush &o);

    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
    QImage m_bitmap;
    bool m_mono = false;
    uint8_t m_rows[8] = {};
};

// The process-wide 8 x 8 checkerboard (pixels whose column and row have the same
// parity are set), the classic halftone pattern.
const uint8_t *HalftonePattern();
