#include "platform/runtime/utf8list.h"

#include <QStringDecoder>

#include <cstring>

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

void TUtf8List::append(const TUtf8List &other)
{
    if (isEmpty() && m_bytes.capacity() < other.m_bytes.size()) {
        *this = other;   // the buffer shared where none was reserved for it
        return;
    }
    const qsizetype shift = m_bytes.size();
    m_bytes.append(other.m_bytes);
    m_ends.reserve(m_ends.size() + other.m_ends.size());
    for (const qsizetype end : other.m_ends)
        m_ends.push_back(end + shift);
}

void TUtf8List::keepOnly(const std::vector<bool> &keep)
{
    char *const bytes = m_bytes.data();
    qsizetype to = 0, from = 0;
    size_t kept = 0;
    for (size_t i = 0; i < m_ends.size(); ++i) {
        const qsizetype next = m_ends[i] + 1;   // past the item's '\n'
        if (keep[i]) {
            if (to != from)
                std::memmove(bytes + to, bytes + from, size_t(next - from));
            to += next - from;
            m_ends[kept++] = to - 1;
        }
        from = next;
    }
    m_ends.resize(kept);
    m_bytes.truncate(to);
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

TUtf8ListSieve sieveOfEach(std::function<bool(QByteArrayView)> keep)
{
    return [keep = std::move(keep)](const TUtf8List &items, std::vector<bool> &marks) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (marks[size_t(i)] && !keep(items.at(i)))
                marks[size_t(i)] = false;
    };
}
