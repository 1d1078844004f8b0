// The node data file of the stand-alone tree list: reading it through a
// bounded reader that checks every length against the data left, and the
// pieces its writer appends.
#include "treelist/tree/tlnodefile.h"

#include "platform/runtime/formtext.h"
#include "platform/runtime/textcodec.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace {

[[noreturn]] void damaged()
{
    throw EReadError(QStringLiteral("Die Knotendatei ist beschädigt."));
}

// Reads little-endian numbers and byte runs from a block, never past its end.
class BoundedReader
{
public:
    explicit BoundedReader(const QByteArray &bytes) : m_data(bytes.constData()), m_size(bytes.size()) {}

    qsizetype Left() const { return m_size - m_pos; }
    int32_t Int32()
    {
        if (Left() < 4)
            damaged();
        const int32_t v = qFromLittleEndian<qint32>(m_data + m_pos);
        m_pos += 4;
        return v;
    }
    uint8_t Byte()
    {
        if (Left() < 1)
            damaged();
        return uint8_t(m_data[m_pos++]);
    }
    QByteArray Bytes(qsizetype n)
    {
        if (n < 0 || n > Left())
            damaged();
        QByteArray b(m_data + m_pos, n);
        m_pos += n;
        return b;
    }
    // A Windows-1252 text of n bytes; bytes outside 0x80..0x9F are their own code points.
    QString Text(qsizetype n)
    {
        if (n < 0 || n > Left())
            damaged();
        const char *p = m_data + m_pos;
        m_pos += n;
        for (qsizetype i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(p[i]);
            if (b >= 0x80 && b <= 0x9F)
                return DecodeWindows1252(QByteArray(p, n));
        }
        return QString::fromLatin1(p, n);
    }
    void Skip(qsizetype n)
    {
        if (n < 0 || n > Left())
            damaged();
        m_pos += n;
    }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

// One node as read, before it joins the tree.

constexpr int kSmallestRecord = 4 + kNodeHeaderSize;

// Walks the nodes of count roots in tree order, iteratively (the depth of a
// damaged file is no danger to the stack). make gets each node with the handle
// of its parent (nullptr for a root) and answers the node's own handle;
// without make the texts are only checked and skipped.
void walkNodes(BoundedReader &in, int32_t count, bool oldFormat, const TuxNodeMaker *make)
{
    if (count < 0 || count > in.Left() / kSmallestRecord)
        damaged();
    struct Level
    {
        void *parent;
        int32_t left;
    };
    std::vector<Level> stack{{nullptr, count}};
    TuxNodeRecord node;
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.left == 0) {
            stack.pop_back();
            continue;
        }
        --level.left;
        void *parent = level.parent;
        const int32_t header = in.Int32();
        if (header < kNodeHeaderSize || header > in.Left())
            damaged();
        node.imageIndex = in.Int32();
        node.selectedIndex = in.Int32();
        node.stateIndex = in.Int32();
        node.data = in.Int32();
        const int32_t children = in.Int32();
        const int32_t strings = in.Int32();
        in.Skip(header - kNodeHeaderSize);
        if (strings < 0 || strings > in.Left() / (oldFormat ? 1 : 4))
            damaged();
        node.strings.clear();
        if (make)
            node.strings.reserve(strings);
        for (int32_t i = 0; i < strings; ++i) {
            const qsizetype length = oldFormat ? in.Byte() : in.Int32();
            if (make)
                node.strings.append(in.Text(length));
            else
                in.Skip(length);
        }
        if (children < 0 || children > in.Left() / kSmallestRecord)
            damaged();
        node.childCount = children;
        void *handle = make ? (*make)(parent, node) : nullptr;
        if (children > 0)
            stack.push_back({handle, children});
    }
}

int32_t readStart(BoundedReader &in, int &format)
{
    const int32_t first = in.Int32();
    format = first < 0 ? first : 0;
    return first < 0 ? in.Int32() : first;
}

QByteArray encodeText(const QString &text)
{
    const QByteArray bytes = EncodeWindows1252(text);
    if (DecodeWindows1252(bytes) != text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QString one = text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
            if (DecodeWindows1252(EncodeWindows1252(one)) != one)
                throw EInOutError(QStringLiteral("Das Zeichen \u201E%1\u201C im Text \u201E%2\u201C kann in der Knotendatei "
                                                 "nicht gespeichert werden.").arg(one, text));
        }
    }
    return bytes;
}

} // namespace

TuxNodeFileWriter::TuxNodeFileWriter(QIODevice *device) : m_device(device) {}

char *TuxNodeFileWriter::makeRoom(qsizetype n)
{
    if (m_device) {
        Flush();
        if (m_bytes.size() < std::max(n, kBlock)) {
            m_bytes.resize(std::max(n, kBlock));
            m_data = m_bytes.data();
        }
        return m_data;
    }
    m_bytes.resize(std::max({m_size + n, 2 * m_bytes.size(), qsizetype(64 * 1024)}));
    m_data = m_bytes.data();
    return m_data + m_size;
}

void TuxNodeFileWriter::Flush()
{
    if (!m_device || m_size == 0)
        return;
    const qsizetype size = std::exchange(m_size, 0);
    if (m_device->write(m_data, size) != size)
        throw EInOutError(QStringLiteral("Die Knotendaten konnten nicht geschrieben werden."));
}

void TuxNodeFileWriter::NodeHeader(int32_t imageIndex, int32_t selectedIndex, int32_t stateIndex, int32_t data,
                                   int32_t childCount, int32_t textCount)
{
    char *at = room(7 * 4);
    const int32_t values[7] = {kNodeHeaderSize, imageIndex, selectedIndex, stateIndex, data, childCount, textCount};
    for (int i = 0; i < 7; ++i)
        put(at + 4 * i, values[i]);
    m_size += 7 * 4;
}

// Texts of ASCII and Latin-1 letters are copied straight while they are
// checked; others go through the checking encoder.
void TuxNodeFileWriter::Text(const QString &text)
{
    const qsizetype n = text.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    char *at = room(4 + n);
    char *d = at + 4;
    // The C1 controls 0x80..0x9F and everything above 0xFF are no Latin-1
    // letters of Windows-1252; the loop has no early exit, so that it runs on
    // whole vectors.
    unsigned other = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        other |= unsigned(c > 0xFF) | unsigned((c & 0xFFE0) == 0x80);
        d[i] = char(c);
    }
    if (!other) {
        put(at, int32_t(n));
        m_size += 4 + n;
        return;
    }
    const QByteArray bytes = encodeText(text);
    at = room(4 + bytes.size());
    put(at, int32_t(bytes.size()));
    std::memcpy(at + 4, bytes.constData(), size_t(bytes.size()));
    m_size += 4 + bytes.size();
}

QByteArray TuxNodeFileWriter::Take()
{
    m_bytes.resize(m_size);
    m_data = nullptr;
    m_size = 0;
    return std::exchange(m_bytes, QByteArray());
}

void AppendNodeFileInt32(QByteArray &out, int32_t value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(bytes, 4);
}

void AppendNodeFileText(QByteArray &out, const QString &text)
{
    TuxNodeFileWriter w;
    w.Text(text);
    out.append(w.Take());
}

int CheckNodeFile(const QByteArray &bytes)
{
    BoundedReader in(bytes);
    int format = 0;
    const int32_t roots = readStart(in, format);
    walkNodes(in, roots, format == 0, nullptr);
    return format;
}

int ReadNodeFile(const QByteArray &bytes, const TuxNodeMaker &make)
{
    BoundedReader in(bytes);
    int format = 0;
    const int32_t roots = readStart(in, format);
    walkNodes(in, roots, format == 0, &make);
    return format;
}

TuxNodeFile ReadNodeFile(const QByteArray &bytes)
{
    TuxNodeFile file;
    file.Format = ReadNodeFile(bytes, [&file](void *parent, TuxNodeRecord &r) -> void * {
        // Each list was reserved for its count, so the handles stay valid.
        std::vector<TuxNodeRecord> &list = parent ? static_cast<TuxNodeRecord *>(parent)->children : file.Roots;
        list.push_back(std::move(r));
        TuxNodeRecord &added = list.back();
        added.children.reserve(size_t(added.childCount));
        return &added;
    });
    return file;
}
