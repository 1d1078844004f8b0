#include "platform/runtime/utf8list.h"

#include <QStringDecoder>

void TUtf8List::reserve(qsizetype items, qsizetype bytes)
{
    m_ends.reserve(size_t(items));
    m_bytes.reserve(bytes + items);
}

void TUtf8List::clear()
{
    m_bytes.clear();
    m_ends.clear();
}

void TUtf8List::append(QByteArrayView text)
{
    m_bytes.append(text);
    m_ends.push_back(m_bytes.size());
    m_bytes.append('\n');
}

QString TUtf8List::string(qsizetype i) const
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(at(i));
}

QStringList TUtf8List::strings() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << string(i);
    return out;
}

TUtf8List TUtf8List::fromStrings(const QStringList &texts)
{
    TUtf8List out;
    qsizetype room = 0;
    for (const QString &t : texts)
        room += 3 * t.size();
    out.reserve(texts.size(), room);
    for (const QString &t : texts)
        out.append(t);
    return out;
}
