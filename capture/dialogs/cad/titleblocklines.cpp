#include "capture/dialogs/cad/titleblocklines.h"
#include "platform/runtime/textcodec.h"

namespace {

const QString titleBlockMark = QStringLiteral("*DTM_");

// "$ACADVER" followed by its group code line and "AC1021" or later.
bool dxfIsUnicode(const TTitleBlockText &text)
{
    const qsizetype at = text.Lines.indexOf(QStringLiteral("$ACADVER"));
    if (at < 0 || at + 2 >= text.Lines.size())
        return false;
    const QString version = text.Lines.at(at + 2).trimmed();
    bool ok = false;
    const int number = version.mid(2).toInt(&ok);
    return version.startsWith(QStringLiteral("AC")) && ok && number >= 1021;
}

// The characters Windows-1252 lacks as AutoCAD's escapes "\U+XXXX".
QByteArray encodeDxf1252(const QString &line)
{
    QByteArray out;
    out.reserve(line.size());
    for (const char32_t c : line.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const QByteArray b = EncodeWindows1252(one);
        if (b == "?" && c != U'?')
            out += "\\U+" + QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
        else
            out += b;
    }
    return out;
}

} // namespace

QString TitleBlockSingleLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

TTitleBlockText ReadTitleBlockText(const QByteArray &bytes, TTitleBlockFormat format)
{
    TTitleBlockText text;
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
        text.ByteOrderMark = true;
        body.remove(0, 3);
    }
    const qsizetype lf = body.indexOf('\n');
    text.LineBreak = lf > 0 && body.at(lf - 1) == '\r' ? QByteArray("\r\n") : lf >= 0 ? QByteArray("\n")
                                                                                       : QByteArray("\r\n");
    bool ascii = true;
    for (const char c : std::as_const(body))
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    const QString decoded = text.ByteOrderMark || (!ascii && IsValidUtf8(body)) ? QString::fromUtf8(body)
                                                                                 : DecodeWindows1252(body);
    text.Lines = decoded.split(u'\n');
    for (QString &line : text.Lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A break after the last line ends it; it starts no further line.
    if (text.Lines.size() > 1 && text.Lines.last().isEmpty())
        text.Lines.removeLast();
    text.Utf8 = text.ByteOrderMark || (!ascii && IsValidUtf8(body))
                || (ascii && format == TTitleBlockFormat::Dxf && dxfIsUnicode(text));
    return text;
}

QByteArray WriteTitleBlockText(const TTitleBlockText &text, TTitleBlockFormat format)
{
    QByteArray out;
    if (text.ByteOrderMark)
        out += "\xEF\xBB\xBF";
    for (const QString &line : text.Lines) {
        if (text.Utf8)
            out += line.toUtf8();
        else if (format == TTitleBlockFormat::Dxf)
            out += encodeDxf1252(line);
        else
            out += EncodeWindows1252(line);
        out += text.LineBreak;
    }
    return out;
}

QString DxfTitleBlockLine(const QString &line, const TTitleBlockValue &value)
{
    if (!line.startsWith(titleBlockMark))
        return line;
    return TitleBlockSingleLine(value(line.mid(titleBlockMark.size())));
}

TCdlLine CdlTitleBlockLine(const QString &line, const TTitleBlockValue &value)
{
    if (!line.contains(QStringLiteral("TEXT")) || !line.contains(titleBlockMark))
        return {line, false};
    const TCdlLine unchanged{line, true};
    qsizetype pos = 0;
    for (int field = 0; field < 4; ++field) {
        const qsizetype comma = line.indexOf(u',', pos);
        if (comma < 0)
            return unchanged;
        pos = comma + 1;
    }
    const QString head = line.left(pos);
    const qsizetype lengthEnd = line.indexOf(u',', pos);
    if (lengthEnd < 0)
        return unchanged;
    // The length: blanks skipped, then digits; what follows them is a format error.
    qsizetype i = pos;
    while (i < lengthEnd && line.at(i) == u' ')
        ++i;
    int length = 0;
    bool badCharacter = false;
    for (; i < lengthEnd; ++i) {
        const QChar c = line.at(i);
        if (!c.isDigit() || c.unicode() > u'9') {
            badCharacter = true;
            break;
        }
        length = length * 10 + (c.unicode() - u'0');
        if (length > 255)
            return unchanged;   // no byte
    }
    const qsizetype textStart = lengthEnd + 1;
    const qsizetype textEnd = textStart + length;   // the placeholder text's comma
    if (length < titleBlockMark.size() || textEnd >= line.size()
        || QStringView(line).mid(textStart, titleBlockMark.size()) != titleBlockMark)
        return unchanged;
    const qsizetype restComma = line.indexOf(u',', textEnd);
    if (restComma < 0)
        return unchanged;
    const QString name = line.mid(textStart + titleBlockMark.size(), length - titleBlockMark.size());
    const QString fieldValue = TitleBlockSingleLine(value(name));
    return {head + QString::number(fieldValue.size()) + u',' + fieldValue + u',' + line.mid(restComma + 1),
            badCharacter};
}
