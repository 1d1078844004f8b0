#include "treelist/editors/editmask.h"

#include "platform/runtime/formatsettings.h"

#include <vector>

namespace {

// One pass over a mask: the class of every character and the mask index of
// every text offset.
struct ParsedMask
{
    std::vector<TMaskCharType> types;  // per mask character
    std::vector<int> textToMask;       // mask index (0-based) of each text offset
    bool reverse = false;
    int firstSeparator = -1;           // mask index of the first field separator
};

bool isSeparatorPlace(int index, int size)
{
    // Among the last four characters.
    return size - 1 - index < 4;
}

ParsedMask parseMask(const QString &mask)
{
    ParsedMask p;
    const int n = int(mask.size());
    p.types.assign(size_t(n), mcLiteral);
    bool escaped = false;
    bool inFields = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = mask.at(i);
        TMaskCharType &t = p.types[size_t(i)];
        if (inFields) {
            t = (c == u';' && p.types[size_t(i - 1)] != mcFieldSeparator) ? mcFieldSeparator : mcField;
            continue;
        }
        if (escaped) {
            t = mcLiteral;
            escaped = false;
        } else if (c == u';' && isSeparatorPlace(i, n)) {
            t = mcFieldSeparator;
            inFields = true;
            p.firstSeparator = i;
            continue;
        } else {
            switch (c.unicode()) {
            case u'\\':
                escaped = true;
                t = mcDirective;
                break;
            case u'!':
                p.reverse = true;
                t = mcDirective;
                break;
            case u'>':
            case u'<':
                t = mcDirective;
                break;
            case u'/':
            case u':':
                t = mcIntlLiteral;
                break;
            case u'0':
            case u'A':
            case u'C':
            case u'L':
                t = mcMask;
                break;
            case u'9':
            case u'#':
            case u'a':
            case u'c':
            case u'l':
                t = mcMaskOpt;
                break;
            default:
                t = mcLiteral;
            }
        }
        if (t != mcDirective)
            p.textToMask.push_back(i);
    }
    return p;
}

bool isLiteralType(TMaskCharType t)
{
    return t == mcLiteral || t == mcIntlLiteral;
}

bool literalAt(const ParsedMask &p, int offset)
{
    return offset >= 0 && offset < int(p.textToMask.size())
        && isLiteralType(p.types[size_t(p.textToMask[size_t(offset)])]);
}

QChar shownLiteral(const QString &mask, const ParsedMask &p, int offset)
{
    const int mi = p.textToMask[size_t(offset)];
    const QChar c = mask.at(mi);
    return p.types[size_t(mi)] == mcIntlLiteral ? MaskIntlLiteralToChar(c) : c;
}

TMaskDirectives directivesAt(const QString &mask, const ParsedMask &p, int maskIndex)
{
    TMaskDirectives d = p.reverse ? TMaskDirectives(mdReverseDir) : TMaskDirectives(0);
    for (int i = 0; i < maskIndex && i < int(p.types.size()); ++i) {
        if (p.types[size_t(i)] != mcDirective)
            continue;
        const QChar c = mask.at(i);
        if (c == u'>') {
            d &= ~unsigned(mdLowerCase | mdUpperCase);
            // "<>" switches case conversion off.
            if (!(i > 0 && mask.at(i - 1) == u'<' && p.types[size_t(i - 1)] == mcDirective))
                d |= mdUpperCase;
        } else if (c == u'<') {
            d &= ~unsigned(mdUpperCase);
            d |= mdLowerCase;
        }
    }
    if (maskIndex >= 0 && maskIndex < int(p.types.size()) && isLiteralType(p.types[size_t(maskIndex)]))
        d |= mdLiteralChar;
    return d;
}

} // namespace

QChar MaskDateSeparator()
{
    return FormatSettings.DateSeparator;
}

QChar MaskTimeSeparator()
{
    return FormatSettings.TimeSeparator;
}

TMaskCharType MaskGetCharType(const QString &mask, int position)
{
    if (position < 1 || position > mask.size())
        return mcNone;
    return parseMask(mask).types[size_t(position - 1)];
}

TMaskDirectives MaskGetCurrentDirectives(const QString &mask, int position)
{
    return directivesAt(mask, parseMask(mask), position - 1);
}

QChar MaskIntlLiteralToChar(QChar ch)
{
    if (ch == u'/')
        return MaskDateSeparator();
    if (ch == u':')
        return MaskTimeSeparator();
    return ch;
}

bool MaskGetMaskSave(const QString &mask)
{
    const ParsedMask p = parseMask(mask);
    const int i = p.firstSeparator + 1;
    if (p.firstSeparator < 0 || i >= mask.size() || p.types[size_t(i)] != mcField)
        return true;
    return mask.at(i) != u'0';
}

QChar MaskGetMaskBlank(const QString &mask)
{
    const ParsedMask p = parseMask(mask);
    int separators = 0;
    for (int i = 0; i < mask.size(); ++i) {
        if (p.types[size_t(i)] == mcFieldSeparator)
            ++separators;
        else if (separators == 2 && p.types[size_t(i)] == mcField)
            return mask.at(i);
    }
    return u'_';
}

int MaskTextLength(const QString &mask)
{
    return int(parseMask(mask).textToMask.size());
}

int MaskOffsetToOffset(const QString &mask, int position)
{
    const ParsedMask p = parseMask(mask);
    int count = 0;
    for (int mi : p.textToMask)
        if (mi < position - 1)
            ++count;
    return count;
}

int MaskOffsetOfTextOffset(const QString &mask, int offset)
{
    const ParsedMask p = parseMask(mask);
    if (offset < 0 || offset >= int(p.textToMask.size()))
        return -1;
    return p.textToMask[size_t(offset)] + 1;
}

bool MaskIsLiteralChar(const QString &mask, int offset)
{
    return literalAt(parseMask(mask), offset);
}

QChar MaskLiteralAt(const QString &mask, int offset)
{
    const ParsedMask p = parseMask(mask);
    if (!literalAt(p, offset))
        return QChar();
    return shownLiteral(mask, p, offset);
}

QString MaskDoFormatText(const QString &mask, const QString &value, QChar blank)
{
    const ParsedMask p = parseMask(mask);
    const int len = int(p.textToMask.size());
    QString out(len, blank);
    if (p.reverse) {
        int j = int(value.size()) - 1;
        for (int o = len - 1; o >= 0; --o) {
            if (literalAt(p, o))
                out[o] = shownLiteral(mask, p, o);
            else if (j >= 0)
                out[o] = value.at(j--);
        }
    } else {
        int j = 0;
        for (int o = 0; o < len; ++o) {
            if (literalAt(p, o))
                out[o] = shownLiteral(mask, p, o);
            else if (j < value.size())
                out[o] = value.at(j++);
        }
    }
    return out;
}

QString MaskPadSubField(const QString &mask, const QString &value, int start, int stop, int length,
                        QChar blank)
{
    const bool reverse = parseMask(mask).reverse;
    start = qBound(0, start, int(value.size()));
    stop = qBound(start, stop, int(value.size()));
    QString sub = value.mid(start, stop - start);
    if (sub.size() > length)
        return reverse ? sub.right(length) : sub.left(length);
    const QString pad(length - sub.size(), blank);
    return reverse ? pad + sub : sub + pad;
}

QString MaskPadInputLiterals(const QString &mask, const QString &value, QChar blank)
{
    const ParsedMask p = parseMask(mask);
    const int len = int(p.textToMask.size());
    QString out;
    out.reserve(len);
    int valuePos = 0;
    int fieldStart = 0;  // text offset where the current sub-field begins
    for (int o = 0; o <= len; ++o) {
        const bool atEnd = o == len;
        if (!atEnd && !literalAt(p, o))
            continue;
        const int fieldLength = o - fieldStart;
        if (atEnd) {
            out += MaskPadSubField(mask, value, valuePos, int(value.size()), fieldLength, blank);
            break;
        }
        const QChar lit = shownLiteral(mask, p, o);
        const int found = int(value.indexOf(lit, valuePos));
        if (found >= 0) {
            out += MaskPadSubField(mask, value, valuePos, found, fieldLength, blank);
            valuePos = found + 1;
        } else {
            // The value lacks this literal: take the sub-field's length as it stands.
            out += MaskPadSubField(mask, value, valuePos, valuePos + fieldLength, fieldLength, blank);
            valuePos = qMin(int(value.size()), valuePos + fieldLength);
        }
        out += lit;
        fieldStart = o + 1;
    }
    for (int o = 0; o < len; ++o)
        if (!literalAt(p, o) && out.at(o) == u' ')
            out[o] = blank;
    return out;
}

QString MaskRawValue(const QString &mask, const QString &text)
{
    const ParsedMask p = parseMask(mask);
    const QChar blank = MaskGetMaskBlank(mask);
    const int len = int(p.textToMask.size());
    QString v;
    for (int o = 0; o < len; ++o) {
        if (literalAt(p, o))
            continue;
        const QChar c = o < text.size() ? text.at(o) : blank;
        v += c == blank ? QChar(u' ') : c;
    }
    if (p.reverse) {
        int i = 0;
        while (i < v.size() && v.at(i) == u' ')
            ++i;
        v = v.mid(i);
    } else {
        int n = int(v.size());
        while (n > 0 && v.at(n - 1) == u' ')
            --n;
        v.truncate(n);
    }
    return v;
}

QString MaskTextToValue(const QString &mask, const QString &text)
{
    const QString v = MaskRawValue(mask, text);
    if (MaskGetMaskSave(mask))
        return MaskDoFormatText(mask, v, u' ');
    return v;
}

QString MaskValueToText(const QString &mask, const QString &value)
{
    const QChar blank = MaskGetMaskBlank(mask);
    return MaskGetMaskSave(mask) ? MaskPadInputLiterals(mask, value, blank)
                                 : MaskDoFormatText(mask, value, blank);
}

QString MaskEmptyText(const QString &mask)
{
    return MaskDoFormatText(mask, QString(), MaskGetMaskBlank(mask));
}

bool MaskCharIsValid(const QString &mask, int offset, QChar ch, QChar *converted)
{
    const ParsedMask p = parseMask(mask);
    if (offset < 0 || offset >= int(p.textToMask.size()) || literalAt(p, offset))
        return false;
    const int mi = p.textToMask[size_t(offset)];
    const QChar m = mask.at(mi);
    const bool asciiDigit = ch >= u'0' && ch <= u'9';
    bool ok = false;
    bool letterPlace = false;
    switch (m.unicode()) {
    case u'0':
    case u'9':
        ok = asciiDigit;
        break;
    case u'#':
        ok = asciiDigit || ch == u' ' || ch == u'+' || ch == u'-';
        break;
    case u'L':
    case u'l':
        ok = ch.isLetter();
        letterPlace = true;
        break;
    case u'A':
    case u'a':
        ok = ch.isLetterOrNumber();
        letterPlace = true;
        break;
    case u'C':
    case u'c':
        ok = ch.unicode() >= 32;
        letterPlace = true;
        break;
    default:
        ok = false;
    }
    if (ok && converted) {
        QChar c = ch;
        if (letterPlace) {
            const TMaskDirectives d = directivesAt(mask, p, mi);
            if (d & mdUpperCase)
                c = c.toUpper();
            else if (d & mdLowerCase)
                c = c.toLower();
        }
        *converted = c;
    }
    return ok;
}

int MaskNextPosition(const QString &mask, int offset)
{
    const ParsedMask p = parseMask(mask);
    const int len = int(p.textToMask.size());
    if (offset + 1 >= len)
        return len;
    int q = offset + 1;
    while (q < len && literalAt(p, q))
        ++q;
    if (q < len)
        return q;
    return offset;  // only literals follow
}

int MaskPositionAtOrAfter(const QString &mask, int offset)
{
    const ParsedMask p = parseMask(mask);
    const int len = int(p.textToMask.size());
    int q = qMax(0, offset);
    while (q < len && literalAt(p, q))
        ++q;
    return q;
}

int MaskFirstPosition(const QString &mask)
{
    return MaskPositionAtOrAfter(mask, 0);
}

int MaskPrevPosition(const QString &mask, int offset)
{
    const ParsedMask p = parseMask(mask);
    int q = offset - 1;
    while (q >= 0 && literalAt(p, q))
        --q;
    if (q >= 0)
        return q;
    return MaskFirstPosition(mask);
}

int MaskFindIncomplete(const QString &mask, const QString &text, QChar blank, bool ignoreBlank)
{
    const ParsedMask p = parseMask(mask);
    for (int o = 0; o < int(p.textToMask.size()); ++o) {
        const int mi = p.textToMask[size_t(o)];
        if (p.types[size_t(mi)] != mcMask)
            continue;
        const QChar c = o < text.size() ? text.at(o) : blank;
        if ((c == blank && !ignoreBlank) || (c == u' ' && mask.at(mi) != u'C'))
            return o;
    }
    return -1;
}

void MaskSetCaret(const QString &mask, TuxMaskText &t, int offset)
{
    const int len = MaskTextLength(mask);
    if (offset >= len || offset < 0) {
        t.selStart = t.selEnd = qMax(0, qMin(len, int(t.text.size())));
        return;
    }
    t.selStart = offset;
    t.selEnd = offset + 1;
}

void MaskCheckCursor(const QString &mask, TuxMaskText &t)
{
    if (t.selStart == t.selEnd)
        MaskSetCaret(mask, t, t.selStart);
}

void MaskClearSelection(const QString &mask, TuxMaskText &t)
{
    const ParsedMask p = parseMask(mask);
    const QChar blank = MaskGetMaskBlank(mask);
    const int end = qMin(t.selEnd, int(t.text.size()));
    for (int o = qMax(0, t.selStart); o < end; ++o)
        if (!literalAt(p, o))
            t.text[o] = blank;
    MaskSetCaret(mask, t, MaskPositionAtOrAfter(mask, t.selStart));
}

bool MaskTypeChar(const QString &mask, TuxMaskText &t, QChar ch)
{
    const ParsedMask p = parseMask(mask);
    const int len = int(p.textToMask.size());
    int caret = t.selStart;
    if (t.selEnd - t.selStart > 1) {
        MaskClearSelection(mask, t);
        caret = t.selStart;
    } else if (literalAt(p, caret) && shownLiteral(mask, p, caret) == ch) {
        MaskSetCaret(mask, t, MaskPositionAtOrAfter(mask, caret + 1));
        return true;
    }
    caret = MaskPositionAtOrAfter(mask, caret);
    if (caret >= len)
        return false;
    QChar converted;
    if (MaskCharIsValid(mask, caret, ch, &converted)) {
        t.text[caret] = converted;
        MaskSetCaret(mask, t, MaskNextPosition(mask, caret));
        return true;
    }
    // Typing the next literal (a separator) jumps to the field behind it.
    int k = caret;
    while (k < len && !literalAt(p, k))
        ++k;
    if (k < len && shownLiteral(mask, p, k) == ch) {
        MaskSetCaret(mask, t, MaskPositionAtOrAfter(mask, k + 1));
        return true;
    }
    MaskSetCaret(mask, t, caret);
    return false;
}

bool MaskDeleteKey(const QString &mask, TuxMaskText &t, bool backspace)
{
    if (t.selEnd - t.selStart > 1) {
        MaskClearSelection(mask, t);
        return true;
    }
    const ParsedMask p = parseMask(mask);
    const int len = int(p.textToMask.size());
    int pos = t.selStart;
    if (backspace) {
        int q = pos - 1;
        while (q >= 0 && literalAt(p, q))
            --q;
        if (q < 0)
            return false;
        pos = q;
    } else if (pos >= len) {
        return false;
    }
    if (!literalAt(p, pos) && pos < t.text.size())
        t.text[pos] = MaskGetMaskBlank(mask);
    MaskSetCaret(mask, t, pos);
    return true;
}

void MaskPaste(const QString &mask, TuxMaskText &t, const QString &clip)
{
    const ParsedMask p = parseMask(mask);
    const int len = int(p.textToMask.size());
    const QChar blank = MaskGetMaskBlank(mask);
    const int start = t.selStart;
    if (t.selEnd > t.selStart)
        MaskClearSelection(mask, t);
    if (t.text.size() < len)
        t.text = t.text.leftJustified(len, blank);
    int pos = start;
    int i = 0;
    while (pos < len && i < clip.size()) {
        const QChar c = clip.at(i);
        if (literalAt(p, pos)) {
            // Literals of the mask are taken from the text or put in.
            if (c == shownLiteral(mask, p, pos))
                ++i;
            ++pos;
            continue;
        }
        QChar converted;
        t.text[pos] = MaskCharIsValid(mask, pos, c, &converted) ? converted : blank;
        ++pos;
        ++i;
    }
    MaskSetCaret(mask, t, MaskPositionAtOrAfter(mask, pos));
}
