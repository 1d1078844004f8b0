// The node data file of the stand-alone tree list: reading it through a
// bounded reader that checks every length against the data left, and the
// pieces its writer appends.
#include "treelist/tree/tlnodefile.h"

#include "platform/runtime/formtext.h"
#include "platform/runtime/textcodec.h"

#include <QtEndian>
#include <functional>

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

void AppendNodeFileInt32(QByteArray &out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}


// Appends the length and the Windows-1252 bytes of a text. Texts of ASCII and
// Latin-1 letters are copied straight; others go through the checking encoder.
void AppendNodeFileText(QByteArray &out, const QString &text)
{
    const qsizetype n = text.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    bool plain = true;
    for (qsizetype i = 0; i < n && plain; ++i)
        plain = u[i] < 0x80 || (u[i] >= 0xA0 && u[i] <= 0xFF);
    if (!plain) {
        const QByteArray bytes = encodeText(text);
        AppendNodeFileInt32(out, int32_t(bytes.size()));
        out.append(bytes);
        return;
    }
    AppendNodeFileInt32(out, int32_t(n));
    const qsizetype at = out.size();
    out.resize(at + n);
    char *d = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        d[i] = char(u[i]);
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
