#pragma once
// The customize box of the tree list: a small tool window listing the hidden
// bands and headers. Items are dragged from its lists onto the tree list to
// show them again; visible ones dropped onto it are hidden. The lists draw
// their items like the band and header panels.
#include "platform/widgets/control.h"

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class TCustomuxTreeList;
class QTabWidget;

class TuxCustomizingListBox : public TCustomControl
{
public:
    explicit TuxCustomizingListBox(QWidget *parent = nullptr);
    TCustomuxTreeList *TreeList() const { return m_treeList; }
    void SetTreeList(TCustomuxTreeList *treeList);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool MultiLine() const { return m_multiLine; }

    // Items: caption and object (a band's absolute index or a column index).
    int Count() const { return int(m_items.size()); }
    QString Caption(int index) const;
    int Object(int index) const;
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    int TopIndex() const { return m_topIndex; }
    void SetTopIndex(int index);
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    int ItemAt(TPoint pt) const;
    TRect ItemRect(int index) const;
    bool DragPending() const { return m_dragPending; }

    virtual void StartItemDrag(int item) {}
    virtual void CancelItemDrag();
    virtual void MoveItemDrag(TPoint pt) {}
    virtual void EndItemDrag(bool apply) {}
    virtual void FillItems() {}
    virtual void RefreshItems();
    void DrawCustomizingItem(TCanvas &canvas, int index, const TRect &rect, bool selected);

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word &key, TShiftState shift) override;

protected:
    void Paint() override;
    void AddItem(const QString &caption, int object) { m_items.emplace_back(caption, object); }
    // The point in the tree list's client coordinates.
    TPoint ToTreeList(TPoint pt) const;
    void setMultiLine(bool value) { m_multiLine = value; }

private:
    TCustomuxTreeList *m_treeList = nullptr;
    std::vector<std::pair<QString, int>> m_items;
    int m_itemIndex = -1;
    int m_topIndex = 0;
    int m_itemHeight = 18;
    bool m_flat = false;
    bool m_multiLine = false;
    bool m_dragPending = false;
    int m_dragItem = -1;
    TPoint m_downPoint;
};

class TuxBandsListBox : public TuxCustomizingListBox
{
public:
    using TuxCustomizingListBox::TuxCustomizingListBox;
    void StartItemDrag(int item) override;
    void MoveItemDrag(TPoint pt) override;
    void EndItemDrag(bool apply) override;
    void FillItems() override;
    void RefreshItems() override;
};

class TuxHeadersListBox : public TuxCustomizingListBox
{
public:
    using TuxCustomizingListBox::TuxCustomizingListBox;
    void StartItemDrag(int item) override;
    void MoveItemDrag(TPoint pt) override;
    void EndItemDrag(bool apply) override;
    void FillItems() override;
    void RefreshItems() override;
};

class TCustomizeForm : public QWidget
{
public:
    TCustomizeForm(TCustomuxTreeList &treeList, QWidget *ownerForm);
    TuxBandsListBox *BandsListBox() const { return m_bands; }
    TuxHeadersListBox *HeadersListBox() const { return m_headers; }
    // The page control of the full box (none in the simple box).
    QTabWidget *PageControl() const { return m_pages; }
    void ShowBandsPage(bool bands);
    void Build(bool simple, int itemHeight, TSize listArea);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    TCustomuxTreeList &m_treeList;
    TuxBandsListBox *m_bands = nullptr;
    TuxHeadersListBox *m_headers = nullptr;
    QTabWidget *m_pages = nullptr;
};
