#include "platform/widgets/graphics.h"
#include "platform/widgets/fontfamilies.h"
#include <QGuiApplication>
#include <QPalette>

namespace {

QColor paletteColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case COLOR_SCROLLBAR: return pal.color(QPalette::Midlight);
    case COLOR_BACKGROUND: return pal.color(QPalette::Dark);
    case COLOR_ACTIVECAPTION:
    case COLOR_GRADIENTACTIVECAPTION: return pal.color(QPalette::Active, QPalette::Highlight);
    case COLOR_INACTIVECAPTION:
    case COLOR_GRADIENTINACTIVECAPTION: return pal.color(QPalette::Mid);
    case COLOR_MENU: return pal.color(QPalette::Window);
    case COLOR_WINDOW: return pal.color(QPalette::Base);
    case COLOR_WINDOWFRAME: return QColor(0, 0, 0);
    case COLOR_MENUTEXT: return pal.color(QPalette::WindowText);
    case COLOR_WINDOWTEXT: return pal.color(QPalette::Text);
    case COLOR_CAPTIONTEXT: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER: return pal.color(QPalette::Button);
    case COLOR_APPWORKSPACE: return pal.color(QPalette::Mid);
    case COLOR_HIGHLIGHT: return pal.color(QPalette::Active, QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case COLOR_BTNFACE: return pal.color(QPalette::Button);
    case COLOR_BTNSHADOW: return pal.color(QPalette::Dark);
    case COLOR_GRAYTEXT: return pal.color(QPalette::Disabled, QPalette::Text);
    case COLOR_BTNTEXT: return pal.color(QPalette::ButtonText);
    case COLOR_INACTIVECAPTIONTEXT: return pal.color(QPalette::Light);
    case COLOR_BTNHIGHLIGHT: return pal.color(QPalette::Light);
    case COLOR_3DDKSHADOW: return pal.color(QPalette::Shadow);
    case COLOR_3DLIGHT: return pal.color(QPalette::Midlight);
    case COLOR_INFOTEXT: return pal.color(QPalette::ToolTipText);
    case COLOR_INFOBK: return pal.color(QPalette::ToolTipBase);
    case COLOR_HOTLIGHT: return pal.color(QPalette::Link);
    default: return QColor(0, 0, 0);
    }
}

} // namespace

COLORREF GetSysColor(int index)
{
    const QColor c = paletteColor(index);
    return RGB(c.red(), c.green(), c.blue());
}

COLORREF ColorToRGB(TColor color)
{
    if (IsSystemColor(color))
        return GetSysColor(int(uint32_t(color) & 0xFF));
    return COLORREF(color);
}

QColor ColorToQColor(TColor color)
{
    if (color == clNone || color == clDefault)
        return QColor(Qt::transparent);
    const COLORREF c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor QColorToColor(const QColor &c)
{
    if (c.alpha() == 0)
        return clNone;
    return TColor(RGB(c.red(), c.green(), c.blue()));
}

// ---- TFont ---------------------------------------------------------------------

TFont::TFont() : m_name(QStringLiteral("MS Sans Serif")) {}

void TFont::Assign(const TFont &o)
{
    m_name = o.m_name;
    m_size = o.m_size;
    m_style = o.m_style;
    m_color = o.m_color;
    Changed();
}

bool TFont::operator==(const TFont &o) const
{
    return m_name == o.m_name && m_size == o.m_size && m_style == o.m_style && m_color == o.m_color;
}

QFont TFont::toQFont() const
{
    QFont f(m_name);
    f.setPixelSize(qMax(1, -Height()));
    f.setBold(m_style & fsBold);
    f.setItalic(m_style & fsItalic);
    f.setUnderline(m_style & fsUnderline);
    f.setStrikeOut(m_style & fsStrikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont TFont::toDrawingFont() const
{
    return FontForDrawing(toQFont());
}

TFont TFont::fromQFont(const QFont &f, TColor color)
{
    TFont font;
    font.SetName(f.family());
    font.SetSize(f.pointSize() > 0 ? f.pointSize() : 8);
    TFontStyles style = 0;
    if (f.bold())
        style |= fsBold;
    if (f.italic())
        style |= fsItalic;
    if (f.underline())
        style |= fsUnderline;
    if (f.strikeOut())
        style |= fsStrikeOut;
    font.SetStyle(style);
    font.SetColor(color);
    return font;
}

// ---- TBrush --------------------------------------------------------------------

void TBrush::SetBitmap(const QImage &img)
{
    m_bitmap = img;
    m_mono = false;
    m_style = img.isNull() ? bsSolid : bsPattern;
    Changed();
}

void TBrush::SetMonoPattern(const uint8_t rows[8])
{
    for (int i = 0; i < 8; ++i)
        m_rows[i] = rows[i];
    m_mono = true;
    m_bitmap = QImage();
    m_style = bsPattern;
    Changed();
}

void TBrush::Assign(const TBrush &o)
{
    m_color = o.m_color;
    m_style = o.m_style;
    m_bitmap = o.m_bitmap;
    m_mono = o.m_mono;
    for (int i = 0; i < 8; ++i)
        m_rows[i] = o.m_rows[i];
    Changed();
}

const uint8_t *HalftonePattern()
{
    // Column c is bit (7 - c). Even rows set the even columns, odd rows the odd ones.
    static const uint8_t rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    return rows;
}
