#include "platform/runtime/utf16.h"

namespace {

// The position of the first unit that is half a pair without its other half;
// -1 when there is none.
qsizetype firstLoneSurrogate(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

} // namespace

QString ValidUtf16(const QString &text)
{
    qsizetype i = firstLoneSurrogate(text);
    if (i < 0)
        return text;
    QString out = text;
    while (i >= 0) {
        out[i] = QChar(QChar::ReplacementCharacter);
        const qsizetype next = firstLoneSurrogate(QStringView(out).mid(i + 1));
        i = next < 0 ? -1 : i + 1 + next;
    }
    return out;
}

qsizetype CodePointCount(QStringView text)
{
    qsizetype count = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
    return count;
}

QString LeftCodePoints(const QString &text, qsizetype count)
{
    if (count <= 0)
        return QString();
    // Fewer units than characters wanted: nothing to cut.
    if (text.size() <= count)
        return text;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (qsizetype taken = 0; i < n && taken < count; ++taken) {
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            i += 2;
        else
            ++i;
    }
    return i >= n ? text : text.left(i);
}
