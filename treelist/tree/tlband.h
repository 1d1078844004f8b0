#pragma once
// Bands: titled groups of columns in the tree list's header, and their
// collection. Columns point to their band by absolute index; the band code
// keeps those indexes right when bands are deleted or moved.
#include "treelist/tree/tloptions.h"

// Widths of bands and columns beyond this are taken as this: no screen is
// that wide, and the sums of the layout stay far inside the int range.
inline constexpr int MaxTreeListWidth = 100000;

#include <QString>
#include <vector>

class TCustomuxTreeListControl;
class TuxTreeListBands;
class TuxTreeListColumn;

class TuxTreeListBand
{
public:
    // Creates the band with its defaults and appends it to the collection.
    explicit TuxTreeListBand(TuxTreeListBands *collection);
    // Leaves the collection; the columns of the tree list are renumbered.
    virtual ~TuxTreeListBand();
    TuxTreeListBand(const TuxTreeListBand &) = delete;
    TuxTreeListBand &operator=(const TuxTreeListBand &) = delete;

    int Index() const;
    int ID() const { return m_id; }
    TuxTreeListBands *Collection() const { return m_collection; }

    TAlignment Alignment() const { return m_alignment; }
    const QString &Caption() const { return m_caption; }
    bool DisableCustomizing() const { return m_disableCustomizing; }
    bool DisableDragging() const { return m_disableDragging; }
    TuxGridBandFixed Fixed() const { return m_fixed; }
    int MinWidth() const { return m_minWidth; }
    bool OnlyOwnColumns() const { return m_onlyOwnColumns; }
    bool Sizing() const { return m_sizing; }
    bool Visible() const { return m_visible; }
    int Width() const { return m_width; }

    void SetAlignment(TAlignment value);
    void SetCaption(const QString &value);
    void SetDisableCustomizing(bool value);
    void SetDisableDragging(bool value) { m_disableDragging = value; }
    void SetFixed(TuxGridBandFixed value);
    void SetMinWidth(int value);
    void SetOnlyOwnColumns(bool value) { m_onlyOwnColumns = value; }
    void SetSizing(bool value);
    void SetVisible(bool value);
    void SetWidth(int value);
    void SetIndex(int value);

    void Assign(const TuxTreeListBand &source);
    virtual void RestoreDefaults();

    TCustomuxTreeListControl *GetTreeList() const;
    int GetVisibleIndex() const;
    int GetRowCount() const;
    int GetRowColumnCount(int row) const;
    TuxTreeListColumn *GetRowColumn(int row, int position) const;

private:
    friend class TuxTreeListBands;
    void changed(bool allItems);

    TuxTreeListBands *m_collection = nullptr;
    int m_id = 0;
    TAlignment m_alignment = taCenter;
    QString m_caption;
    bool m_disableCustomizing = false;
    bool m_disableDragging = false;
    TuxGridBandFixed m_fixed = bfNone;
    int m_minWidth = 30;
    bool m_onlyOwnColumns = false;
    bool m_sizing = true;
    bool m_visible = true;
    int m_width = 250;
};

class TuxTreeListBands
{
public:
    explicit TuxTreeListBands(TCustomuxTreeListControl *treeList);
    ~TuxTreeListBands();
    TuxTreeListBands(const TuxTreeListBands &) = delete;
    TuxTreeListBands &operator=(const TuxTreeListBands &) = delete;

    TCustomuxTreeListControl *TreeList() const { return m_treeList; }
    void SetTreeList(TCustomuxTreeListControl *treeList) { m_treeList = treeList; }

    TuxTreeListBand *Add();
    int Count() const { return int(m_items.size()); }
    TuxTreeListBand *GetItem(int index) const;   // throws EListError out of range
    void Delete(int index);                      // throws EListError out of range
    void Clear();
    void Assign(const TuxTreeListBands &source);
    int IndexOf(const TuxTreeListBand *band) const;

    int GetVisibleCount() const;
    int GetAbsoluteIndex(int visibleIndex) const;
    int GetVisibleIndex(int absoluteIndex) const;
    TuxTreeListBand *GetVisibleItem(int visibleIndex) const;

    void CheckFixedBands();
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    void Update(TuxTreeListBand *item);

private:
    friend class TuxTreeListBand;
    void changed(TuxTreeListBand *item);
    void moveItem(int from, int to);

    TCustomuxTreeListControl *m_treeList = nullptr;
    std::vector<TuxTreeListBand *> m_items;
    int m_nextId = 0;
    int m_updateCount = 0;
    bool m_clearing = false;
};
