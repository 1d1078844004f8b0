#pragma once
// TuxTreeList: the stand-alone tree list that keeps its own data. Every node
// is a text node with one text per column and three image indexes, the
// selection is a list of nodes, and the whole tree is written to and read
// from a node data file:
//
//   -1 (marker), root count, then one record per root node:
//   header size (24), ImageIndex, SelectedIndex, StateIndex, Data, child
//   count, string count, the strings (32-bit length + Windows-1252 bytes),
//   then the children's records. All numbers are signed 32-bit, little-endian.
//   A file that starts with a value of 0 or more is in the old format: that
//   value is the root count and string lengths are one byte.
#include "treelist/tree/tlcontrol.h"

#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;
class TuxNodeFileWriter;

class TuxTreeList : public TCustomuxTreeListControl
{
public:
    explicit TuxTreeList(QWidget *parent = nullptr);
    ~TuxTreeList() override;

    // ---- the node data file ----
    // Reading raises EReadError for a damaged file and EInOutError for one
    // that cannot be opened; the tree stays as it was in both cases.
    void LoadFromFile(const QString &fileName);
    // Writing raises EInOutError when a text holds a character that
    // Windows-1252 cannot hold, or when the file cannot be written; an
    // existing file stays as it was then.
    void SaveToFile(const QString &fileName);
    void LoadFromStream(QIODevice &stream);
    // The data go to the stream in blocks as they are made: on an error the
    // stream may hold the part written before.
    void SaveToStream(QIODevice &stream);
    // The node data as bytes (the form's "Data" property).
    void ReadData(const QByteArray &bytes);
    QByteArray WriteData();
    // Format of the data read last: 0 old, -1 current.
    int StreamFormat() const { return m_streamFormat; }

    // ---- selection ----
    const std::vector<TuxTreeListNode *> &SelectionList() const { return m_selection; }
    int GetSelectedCount() const override { return int(m_selection.size()); }
    TuxTreeListNode *GetSelectedItem(int index) const override;
    bool IsNodeSelected(const TuxTreeListNode *node) const override { return FindSelected(node) >= 0; }
    void SetNodeSelected(TuxTreeListNode *node, bool value) override;
    void SelectNodes(TuxTreeListNode *node1, TuxTreeListNode *node2) override;
    void ClearSelection() override;
    void DeleteSelection() override;
    // The place of a node in the selection list, -1 when it is not selected.
    int FindSelected(const TuxTreeListNode *node) const;

    void NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prevSiblingOrParent, TuxTreeListNode *nextVisible,
                     bool wasLast, bool wasDisplayed) override;

    // ---- sorting by the node texts (tltreelistsort.cpp) ----
    // With aoAutoSort the nodes follow the sorted column at once. Setting a
    // column's sort clears the other columns' marks, unless the header click
    // adds to a multi-column sort (Shift with aoMultiSort).
    // The column the nodes are sorted by: with aoMultiSort the first of the
    // sorted columns, else the first column in Columns order with a mark.
    TuxTreeListColumn *GetSortColumn();
    void SortingChanged() override;
    void BeforeColumnSort(TuxTreeListColumn *column) override;
    void ClearSorting() override;
    void ColumnSortChanged(TuxTreeListColumn *column) override;
    // With aoAutoSortRefresh a changed, added or deleted node sorts the nodes
    // again: at once, or once at the end of an update bracket.
    void RequestResort();
    bool IsResortPending() const { return m_resortPending; }
    void NodeAdded(TuxTreeListNode *node) override;
    void SetNodeString(TuxTreeListNode *node, int column, const QString &value) override;
    void AfterNodesChanged() override;
    void StoreEditValue(TuxTreeListNode *node, int visibleColumn, TuxInplaceEdit *editor, Variant &value) override;
    // The control's, kept so: the node data file reads a text node's
    // indexes and their events itself, without asking each node its kind.
    int GetNodeImageIndex(TuxTreeListNode *node) final { return TCustomuxTreeListControl::GetNodeImageIndex(node); }
    int GetNodeSelectedIndex(TuxTreeListNode *node) final
    {
        return TCustomuxTreeListControl::GetNodeSelectedIndex(node);
    }
    int GetNodeStateIndex(TuxTreeListNode *node) final { return TCustomuxTreeListControl::GetNodeStateIndex(node); }

private:
    // The node data file's numbers and texts, in tree order.
    void writeNodes(TuxNodeFileWriter &out);

    std::vector<TuxTreeListNode *> m_selection;    // ordered by node identity
    int m_streamFormat = -1;
    bool m_resortPending = false;
};
