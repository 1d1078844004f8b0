// The stand-alone tree list: its selection list and the node data file.
#include "treelist/tree/tltreelist.h"
#include "treelist/tree/tlnodefile.h"

#include "platform/runtime/formtext.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/updatebracket.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <functional>

TuxTreeList::TuxTreeList(QWidget *parent) : TCustomuxTreeListControl(parent) {}

TuxTreeList::~TuxTreeList()
{
    m_selection.clear();
}

// ---- node data -----------------------------------------------------------------------

void TuxTreeList::ReadData(const QByteArray &bytes)
{
    // The whole file is checked first; only a sound one replaces the tree.
    const int format = CheckNodeFile(bytes);
    TUpdateBracket<TCustomuxTreeList> bracket(*this);
    ClearNodes();
    m_streamFormat = format;
    // Without handlers that give the pictures' indexes, what the setters do
    // to a new node comes down to taking the file's values (inside the
    // update bracket they paint nothing): a million nodes take them straight.
    const bool plainIndexes = !OnGetImageIndex && !OnGetSelectedIndex && !OnGetStateIndex;
    ReadNodeFile(bytes, [this, plainIndexes](void *parent, TuxNodeRecord &r) -> void * {
        TuxTreeListNode *node = parent ? static_cast<TuxTreeListNode *>(parent)->AddChild() : Add();
        auto *text = static_cast<TuxTreeListTextNode *>(node);
        if (plainIndexes) {
            text->ImageIndex = r.imageIndex;
            text->SelectedIndex = r.selectedIndex;
            text->StateIndex = r.stateIndex;
        } else {
            SetNodeImageIndex(node, r.imageIndex);
            SetNodeSelectedIndex(node, r.selectedIndex);
            SetNodeStateIndex(node, r.stateIndex);
        }
        node->SetData(uint32_t(r.data));
        text->Strings = std::move(r.strings);
        return node;
    });
}

void TuxTreeList::writeNodes(TuxNodeFileWriter &out)
{
    out.Int32(-1);
    out.Int32(GetCount());
    // In tree order, iteratively.
    std::vector<std::pair<TuxTreeListNode *, int>> stack;
    auto write = [&](TuxTreeListNode *node) {
        // As GetNodeImageIndex and its kin give them (every node is a text node).
        const auto *text = static_cast<const TuxTreeListTextNode *>(node);
        int image = text->ImageIndex, selected = text->SelectedIndex, state = text->StateIndex;
        if (OnGetImageIndex)
            OnGetImageIndex(*this, node, image);
        if (OnGetSelectedIndex)
            OnGetSelectedIndex(*this, node, selected);
        if (OnGetStateIndex)
            OnGetStateIndex(*this, node, state);
        const QStringList &strings = text->Strings;
        out.NodeHeader(image, selected, state, int32_t(node->Data()), node->GetCount(), int32_t(strings.size()));
        for (const QString &s : strings)
            out.Text(s);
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
}

QByteArray TuxTreeList::WriteData()
{
    TuxNodeFileWriter out;
    writeNodes(out);
    return out.Take();
}

void TuxTreeList::LoadFromStream(QIODevice &stream)
{
    ReadData(stream.readAll());
}

void TuxTreeList::SaveToStream(QIODevice &stream)
{
    TuxNodeFileWriter out(&stream);
    writeNodes(out);
    out.Flush();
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
    TSelectionUpdateScope update(*this);
    int a = 0, b = 0;
    if (!GetAbsoluteRange(node1, node2, a, b))
        return;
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
    RequestResort();
}
