#include "platform/widgets/shapedtexts.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QTextOption>
#include <vector>

namespace {

// The fonts' texts of this thread. A program draws in a handful of fonts;
// past that many the oldest are let go (a canvas still drawing in one keeps
// it until it is done).
constexpr size_t kShapedFontsKept = 24;

struct ShapedFonts
{
    std::vector<std::shared_ptr<TShapedTexts>> fonts;   // the last used at the end
    int made = 0;
};

ShapedFonts &shapedFonts()
{
    thread_local ShapedFonts fonts;
    return fonts;
}

// The resolution a font is measured at without a device: the primary screen's,
// as Qt takes it for QFontMetrics without one.
int screenDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 0;
}

} // namespace

const TShapedText &TShapedTexts::Text(const QString &s, Qt::LayoutDirection direction, const QPaintDevice *device,
                                      bool *shaped)
{
    if (shaped)
        *shaped = false;
    if (const auto found = m_texts.find(s); found != m_texts.end() && found->second.direction == direction)
        return found->second;
    if (m_texts.size() >= kKept)
        m_texts.clear();
    TShapedText &text = m_texts[s];
    text = TShapedText{};
    text.direction = direction;
    if (s.isEmpty())
        return text;
    if (shaped)
        *shaped = true;
    ++shapedFonts().made;
    auto layout = device ? std::make_unique<QTextLayout>(s, m_font, device) : std::make_unique<QTextLayout>(s, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    layout->endLayout();
    if (!line.isValid())
        return text;
    text.width = qRound(line.horizontalAdvance());
    text.ascent = line.ascent();
    text.layout = std::move(layout);
    return text;
}

std::shared_ptr<TShapedTexts> ShapedTextsFor(const QFont &drawingFont, const QPaintDevice *device)
{
    const int dpi = device ? device->logicalDpiY() : screenDpi();
    auto &fonts = shapedFonts().fonts;
    for (auto it = fonts.rbegin(); it != fonts.rend(); ++it) {
        if ((*it)->Dpi() == dpi && (*it)->Font() == drawingFont) {
            auto found = *it;
            if (it != fonts.rbegin()) {
                fonts.erase(std::next(it).base());
                fonts.push_back(found);
            }
            return found;
        }
    }
    if (fonts.size() >= kShapedFontsKept)
        fonts.erase(fonts.begin());
    fonts.push_back(std::make_shared<TShapedTexts>(drawingFont, dpi));
    return fonts.back();
}

int ShapedTextWidth(const QFont &drawingFont, const QString &s, Qt::LayoutDirection direction)
{
    return ShapedTextsFor(drawingFont, nullptr)->Text(s, direction, nullptr).width;
}

int ShapedTextsMade()
{
    return shapedFonts().made;
}

void ForgetShapedTextsForTesting()
{
    shapedFonts().fonts.clear();
}
