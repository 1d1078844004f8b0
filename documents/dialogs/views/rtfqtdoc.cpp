// Our RTF paragraphs in Qt's rich-text document and back (rtfqtdoc.h).
#include "documents/dialogs/views/rtfqtdoc.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>

namespace {

Qt::Alignment alignmentOf(TRtfAlignment a)
{
    switch (a) {
    case TRtfAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TRtfAlignment::Center: return Qt::AlignHCenter;
    case TRtfAlignment::Justify: return Qt::AlignJustify;
    case TRtfAlignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

TRtfAlignment rtfAlignmentOf(Qt::Alignment a)
{
    if (a & Qt::AlignJustify)
        return TRtfAlignment::Justify;
    if (a & Qt::AlignHCenter)
        return TRtfAlignment::Center;
    if (a & Qt::AlignRight)
        return TRtfAlignment::Right;
    return TRtfAlignment::Left;
}

QTextCharFormat charFormatOf(const TRtfCharFormat &f)
{
    QTextCharFormat c;
    if (!f.FontName.isEmpty())
        c.setFontFamilies(QStringList{f.FontName});
    c.setFontPointSize(f.HalfPoints / 2.0);
    c.setFontWeight(f.Bold ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.Italic);
    c.setFontUnderline(f.Underline);
    if (f.HasColor)
        c.setForeground(QColor(QRgb(0xFF000000u | f.Color)));
    else
        c.clearForeground();
    return c;
}

TRtfCharFormat rtfCharFormatOf(const QTextCharFormat &c, const QFont &defaultFont)
{
    TRtfCharFormat f;
    const QStringList families = c.fontFamilies().toStringList();
    f.FontName = !families.isEmpty() ? families.first() : defaultFont.family();
    const double size = c.fontPointSize() > 0 ? c.fontPointSize() : defaultFont.pointSizeF();
    f.HalfPoints = size > 0 ? qBound(2, int(std::lround(size * 2)), 3276) : 24;
    f.Bold = c.fontWeight() >= QFont::DemiBold;
    f.Italic = c.fontItalic();
    f.Underline = c.fontUnderline();
    if (c.hasProperty(QTextFormat::ForegroundBrush) && c.foreground().style() != Qt::NoBrush) {
        f.HasColor = true;
        f.Color = c.foreground().color().rgb() & 0xFFFFFF;
    }
    return f;
}

} // namespace

int TwipsToPixels(int twips)
{
    return int(std::lround(twips / 15.0));   // 20 twips a point, 4/3 pixels a point
}

int PixelsToTwips(double pixels)
{
    return int(std::lround(pixels * 15.0));
}

namespace {
constexpr int MaxParagraphsPerList = 32;
}

void RtfToTextDocument(const TRtfDocument &rtf, QTextDocument &document)
{
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextList *list = nullptr;
    bool first = true;
    for (const TRtfParagraph &p : rtf.Paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(alignmentOf(p.Format.Alignment));
        block.setLeftMargin(TwipsToPixels(p.Format.LeftIndent));
        block.setRightMargin(TwipsToPixels(p.Format.RightIndent));
        block.setTextIndent(TwipsToPixels(p.Format.FirstIndent));
        const QTextCharFormat firstChars = charFormatOf(p.Runs.isEmpty() ? TRtfCharFormat() : p.Runs.first().Format);
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(firstChars);
        } else {
            cursor.insertBlock(block, firstChars);
        }
        first = false;
        if (p.Format.Bullet) {
            // Each paragraph added to a list marks all of the list's
            // paragraphs for layout again: one list for a thousand bullets
            // took seconds. A new list every few paragraphs looks the same
            // (bullets have no numbers) and keeps the reading linear.
            if (list && list->count() < MaxParagraphsPerList) {
                list->add(cursor.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                lf.setIndent(0);
                list = cursor.createList(lf);
            }
            // The list must not take the paragraph's own indents: they are set
            // again on the format that now names the list.
            QTextBlockFormat inList = cursor.blockFormat();
            inList.setIndent(0);
            inList.setLeftMargin(block.leftMargin());
            inList.setRightMargin(block.rightMargin());
            inList.setTextIndent(block.textIndent());
            inList.setAlignment(block.alignment());
            cursor.setBlockFormat(inList);
        } else {
            list = nullptr;
        }
        for (const TRtfRun &r : p.Runs)
            cursor.insertText(r.Text, charFormatOf(r.Format));
    }
    cursor.endEditBlock();
}

TRtfDocument TextDocumentToRtf(const QTextDocument &document)
{
    TRtfDocument rtf;
    const QFont defaultFont = document.defaultFont();
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        TRtfParagraph p;
        const QTextBlockFormat f = b.blockFormat();
        p.Format.Alignment = rtfAlignmentOf(f.alignment());
        p.Format.LeftIndent = PixelsToTwips(f.leftMargin());
        p.Format.RightIndent = PixelsToTwips(f.rightMargin());
        p.Format.FirstIndent = PixelsToTwips(f.textIndent());
        p.Format.Bullet = b.textList() != nullptr;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            const TRtfCharFormat format = rtfCharFormatOf(fragment.charFormat(), defaultFont);
            if (!p.Runs.isEmpty() && p.Runs.last().Format == format)
                p.Runs.last().Text += text;
            else
                p.Runs.append(TRtfRun{text, format});
        }
        rtf.Paragraphs.append(std::move(p));
    }
    // A document always has a block: an empty one is no paragraph.
    if (rtf.Paragraphs.size() == 1 && rtf.Paragraphs.first().Runs.isEmpty())
        rtf.Paragraphs.clear();
    return rtf;
}
