#pragma once
// Single-line texts shaped once per font for the run.
//
// Shaping a text (Qt's text engine and harfbuzz) costs more than drawing the
// glyphs it yields. A text is shaped here once per font and resolution, and
// both the measuring of a control's metrics (a bar item's caption) and the
// canvas's drawing take it from here: a caption measured when its bar is laid
// out is drawn from that measurement, and a grid's value repeated on the
// next paint is not shaped again. The texts are kept per thread (a font's
// glyph engine belongs to the thread that loaded it), and a font keeps at
// most a few hundred texts before it starts its list afresh.
#include <QFont>
#include <QGuiApplication>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <unordered_map>

class QPaintDevice;

// A single-line text in one font: its width (as QFontMetrics::horizontalAdvance
// gives it), the ascent of its line and the layout it is drawn from (none for
// an empty text).
struct TShapedText
{
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int width = 0;
    qreal ascent = 0;
    std::unique_ptr<QTextLayout> layout;
};

// The texts shaped in one font at one resolution.
class TShapedTexts
{
public:
    TShapedTexts(const QFont &font, int dpi) : m_font(font), m_dpi(dpi) {}
    TShapedTexts(const TShapedTexts &) = delete;
    TShapedTexts &operator=(const TShapedTexts &) = delete;

    const QFont &Font() const { return m_font; }
    int Dpi() const { return m_dpi; }
    // s in this font, shaped now unless it was before (*shaped tells);
    // device: the one the text is drawn on (null: the screen's resolution).
    // The reference holds until the next text is asked for.
    const TShapedText &Text(const QString &s, Qt::LayoutDirection direction, const QPaintDevice *device,
                            bool *shaped = nullptr);

private:
    static constexpr size_t kKept = 512;
    QFont m_font;
    int m_dpi;
    std::unordered_map<QString, TShapedText> m_texts;
};

// The shaped texts of a font drawn on a device (null: measured for the
// screen), kept for the run; the same font at the same resolution shares them.
std::shared_ptr<TShapedTexts> ShapedTextsFor(const QFont &drawingFont, const QPaintDevice *device);
// The width of a single-line text measured outside a paint (a control's
// metrics): the value QFontMetrics(drawingFont).horizontalAdvance(s) gives,
// shaped once with the texts a canvas draws in that font on the screen in
// that direction (a widget's painter has its widget's, by default the
// application's).
int ShapedTextWidth(const QFont &drawingFont, const QString &s,
                    Qt::LayoutDirection direction = QGuiApplication::layoutDirection());

// For tests: how many texts were shaped in this thread so far, and
// forgetting them all (a test then counts from a known state).
int ShapedTextsMade();
void ForgetShapedTextsForTesting();
