// The stand-alone tree list: its selection list and the node data file.
#include "treelist/tree/tltreelist.h"

#include "platform/runtime/formtext.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/updatebracket.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstring>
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
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(m_data[m_pos + i])) << (8 * i);
        m_pos += 4;
        return int32_t(v);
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
struct NodeRecord
{
    int32_t imageIndex = 0, selectedIndex = -1, stateIndex = -1, data = 0;
    QStringList strings;
    std::vector<NodeRecord> children;
};

constexpr int kHeaderSize = 24;
constexpr int kSmallestRecord = 4 + kHeaderSize;

// Reads the records of count nodes into list, iteratively (the depth of a
// damaged file is no danger to the stack).
void readRecords(BoundedReader &in, int32_t count, bool oldFormat, std::vector<NodeRecord> &roots)
{
    if (count < 0 || count > in.Left() / kSmallestRecord)
        damaged();
    struct Level
    {
        std::vector<NodeRecord> *list;
        int32_t left;
    };
    std::vector<Level> stack{{&roots, count}};
    roots.reserve(size_t(count));
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.left == 0) {
            stack.pop_back();
            continue;
        }
        --level.left;
        level.list->emplace_back();
        NodeRecord &node = level.list->back();
        const int32_t header = in.Int32();
        if (header < kHeaderSize || header > in.Left())
            damaged();
        node.imageIndex = in.Int32();
        node.selectedIndex = in.Int32();
        node.stateIndex = in.Int32();
        node.data = in.Int32();
        const int32_t children = in.Int32();
        const int32_t strings = in.Int32();
        in.Skip(header - kHeaderSize);
        if (strings < 0 || strings > in.Left() / (oldFormat ? 1 : 4))
            damaged();
        node.strings.reserve(strings);
        for (int32_t i = 0; i < strings; ++i) {
            const qsizetype length = oldFormat ? in.Byte() : in.Int32();
            node.strings.append(in.Text(length));
        }
        if (children < 0 || children > in.Left() / kSmallestRecord)
            damaged();
        if (children > 0) {
            node.children.reserve(size_t(children));
            stack.push_back({&node.children, children});
        }
    }
}

void appendInt32(QByteArray &out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

QByteArray encodeText(const QString &text);

// Appends the length and the Windows-1252 bytes of a text. Texts of ASCII and
// Latin-1 letters are copied straight; others go through the checking encoder.
void appendText(QByteArray &out, const QString &text)
{
    const qsizetype n = text.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    bool plain = true;
    for (qsizetype i = 0; i < n && plain; ++i)
        plain = u[i] < 0x80 || (u[i] >= 0xA0 && u[i] <= 0xFF);
    if (!plain) {
        const QByteArray bytes = encodeText(text);
        appendInt32(out, int32_t(bytes.size()));
        out.append(bytes);
        return;
    }
    appendInt32(out, int32_t(n));
    const qsizetype at = out.size();
    out.resize(at + n);
    char *d = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        d[i] = char(u[i]);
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

TuxTreeList::TuxTreeList(QWidget *parent) : TCustomuxTreeListControl(parent) {}

TuxTreeList::~TuxTreeList()
{
    m_selection.clear();
}

// ---- node data -----------------------------------------------------------------------

void TuxTreeList::ReadData(const QByteArray &bytes)
{
    BoundedReader in(bytes);
    const int32_t first = in.Int32();
    const int format = first < 0 ? first : 0;
    const int32_t roots = first < 0 ? in.Int32() : first;
    std::vector<NodeRecord> records;
    readRecords(in, roots, format == 0, records);

    // The file is sound: it replaces the tree.
    TUpdateBracket<TCustomuxTreeList> bracket(*this);
    ClearNodes();
    m_streamFormat = format;
    struct Pending
    {
        std::vector<NodeRecord> *list;
        size_t index;
        TuxTreeListNode *parent;
    };
    std::vector<Pending> stack{{&records, 0, nullptr}};
    // Records are moved into the nodes as they are made.
    while (!stack.empty()) {
        Pending &p = stack.back();
        if (p.index >= p.list->size()) {
            stack.pop_back();
            continue;
        }
        NodeRecord &r = (*p.list)[p.index++];
        TuxTreeListNode *node = p.parent ? p.parent->AddChild() : Add();
        SetNodeImageIndex(node, r.imageIndex);
        SetNodeSelectedIndex(node, r.selectedIndex);
        SetNodeStateIndex(node, r.stateIndex);
        node->SetData(uint32_t(r.data));
        static_cast<TuxTreeListTextNode *>(node)->Strings = std::move(r.strings);
        if (!r.children.empty())
            stack.push_back({&r.children, 0, node});
    }
}

QByteArray TuxTreeList::WriteData()
{
    QByteArray out;
    appendInt32(out, -1);
    appendInt32(out, GetCount());
    // In tree order, iteratively; the buffer grows geometrically.
    std::vector<std::pair<TuxTreeListNode *, int>> stack;
    auto write = [&](TuxTreeListNode *node) {
        const QStringList &strings = static_cast<TuxTreeListTextNode *>(node)->Strings;
        appendInt32(out, kHeaderSize);
        appendInt32(out, GetNodeImageIndex(node));
        appendInt32(out, GetNodeSelectedIndex(node));
        appendInt32(out, GetNodeStateIndex(node));
        appendInt32(out, int32_t(node->Data()));
        appendInt32(out, node->GetCount());
        appendInt32(out, int32_t(strings.size()));
        for (const QString &s : strings)
            appendText(out, s);
    };
    for (TuxTreeListNode *root : RootNodes()) {
        write(root);
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            auto &[node, next] = stack.back();
            if (next >= node->GetCount()) {
                stack.pop_back();
                continue;
            }
            TuxTreeListNode *child = node->GetItem(next++);
            write(child);
            if (child->GetCount() > 0)
                stack.emplace_back(child, 0);
        }
    }
    return out;
}

void TuxTreeList::LoadFromStream(QIODevice &stream)
{
    ReadData(stream.readAll());
}

void TuxTreeList::SaveToStream(QIODevice &stream)
{
    const QByteArray bytes = WriteData();
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Die Knotendaten konnten nicht geschrieben werden."));
}

void TuxTreeList::LoadFromFile(const QString &fileName)
{
    ReadData(ReadBinaryFile(fileName));
}

void TuxTreeList::SaveToFile(const QString &fileName)
{
    WriteBinaryFile(fileName, WriteData());
}

// ---- selection ---------------------------------------------------------------------------

int TuxTreeList::FindSelected(const TuxTreeListNode *node) const
{
    const auto it = std::lower_bound(m_selection.begin(), m_selection.end(), node, std::less<const TuxTreeListNode *>());
    return it != m_selection.end() && *it == node ? int(it - m_selection.begin()) : -1;
}

TuxTreeListNode *TuxTreeList::GetSelectedItem(int index) const
{
    return index >= 0 && index < int(m_selection.size()) ? m_selection[size_t(index)] : nullptr;
}

void TuxTreeList::SetNodeSelected(TuxTreeListNode *node, bool value)
{
    if (!node || !IsMultiSelect())
        return;
    const auto it = std::lower_bound(m_selection.begin(), m_selection.end(), node, std::less<const TuxTreeListNode *>());
    const bool found = it != m_selection.end() && *it == node;
    if (value && !found && CanNodeSelected(node))
        m_selection.insert(it, node);
    else if (!value && found)
        m_selection.erase(it);
    else
        return;
    InvalidateNode(node, false);
    TCustomuxTreeListControl::SetNodeSelected(node, value);
}

void TuxTreeList::SelectNodes(TuxTreeListNode *node1, TuxTreeListNode *node2)
{
    if (!node1 || !node2)
        return;
    BeginSelectionUpdate();
    struct End
    {
        TuxTreeList &tree;
        ~End() { tree.EndSelectionUpdate(); }
    } end{*this};
    int a = GetAbsoluteIndex(node1), b = GetAbsoluteIndex(node2);
    if (a < 0 || b < 0)
        return;
    if (a > b)
        std::swap(a, b);
    std::vector<TuxTreeListNode *> range;
    TuxTreeListNode *node = GetAbsoluteNode(a);
    for (int i = a; i <= b && node; ++i, node = GetNextVisibleNode(node))
        if (CanNodeSelected(node))
            range.push_back(node);
    if (range.empty())
        return;
    std::sort(range.begin(), range.end(), std::less<const TuxTreeListNode *>());
    std::vector<TuxTreeListNode *> merged;
    merged.reserve(range.size() + m_selection.size());
    std::set_union(range.begin(), range.end(), m_selection.begin(), m_selection.end(), std::back_inserter(merged),
                   std::less<const TuxTreeListNode *>());
    m_selection.swap(merged);
    InvalidateSelection();
}

void TuxTreeList::ClearSelection()
{
    if (m_selection.empty())
        return;
    if (!IsDestroying() && !IsClearingAll())
        InvalidateSelection();
    m_selection.clear();
    TCustomuxTreeListControl::ClearSelection();
}

void TuxTreeList::DeleteSelection()
{
    TCustomuxTreeListControl::DeleteSelection();
    TUpdateBracket<TCustomuxTreeList> bracket(*this);
    while (!m_selection.empty())
        delete m_selection.front();
    m_selection.clear();
}

void TuxTreeList::NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prevSiblingOrParent, TuxTreeListNode *nextVisible,
                              bool wasLast, bool wasDisplayed)
{
    const int at = FindSelected(node);
    if (at >= 0)
        m_selection.erase(m_selection.begin() + at);
    TCustomuxTreeListControl::NodeDeleted(node, prevSiblingOrParent, nextVisible, wasLast, wasDisplayed);
}
