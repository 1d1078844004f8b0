#pragma once
// The lists that the image and pick editors drop down: a list painted by us in
// a popup that never takes the focus. The editor keeps the keyboard and
// forwards keys; the list draws its selection in the selection colours as if
// it had the focus. Items carry a text and an integer (the image list's image
// index of the image editor).
#include "platform/widgets/imagelist.h"
#include "treelist/editors/popupcontrol.h"

#include <QStringList>
#include <vector>

class TuxInplaceDropDownEdit;

class TCustomuxPopupListBox : public TuxInplacePopupControl
{
public:
    explicit TCustomuxPopupListBox(TuxInplaceEdit *editor, QWidget *owner = nullptr);

    // ---- items ----
    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    void AddItem(const QString &text, int object = -2);
    void ClearItems();
    int Count() const { return int(m_items.size()); }
    int Object(int index) const { return m_objects.at(size_t(index)); }
    int ItemIndex() const { return m_itemIndex; }
    // Selects an item (-1: none) and scrolls it into view.
    void SetItemIndex(int index);
    int TopIndex() const { return m_topIndex; }
    void SetTopIndex(int index);
    // The item under a client point, -1 for none.
    int ItemAtPos(const TPoint &clientPt) const;
    // Finds the first item that begins with the text (any case) and selects it;
    // the index, or -1 when none matches (the selection stays).
    int SelectString(const QString &prefix);

    // ---- geometry ----
    // The last measured item height (measures once when none was measured).
    int ItemHeight();
    void SetItemHeight(int value) { m_itemHeight = value; }
    int VisibleRows();
    void SetClientSize(int width, int height);
    int TextWidth(const QString &text) const;

    // ---- look ----
    TuxPopupBorder PopupBorder() const { return BorderKind(); }
    void SetPopupBorder(TuxPopupBorder value) { SetBorderKind(value); }
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool value) { m_hotTrack = value; }

    std::function<void(TObject *Sender)> OnSelect;

protected:
    virtual void MeasureItem(int index, int &height);
    virtual void DrawItem(TCanvas &canvas, int index, const TRect &rect, bool selected);
    void Paint() override;
    void KeyDown(Word &key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void WMVScroll(int code, int pos) override;
    void Resize() override;
    void FontChanged() override;
    void updateScrollBar();

    int m_itemHeight = 0;

private:
    QStringList m_items;
    std::vector<int> m_objects;
    int m_itemIndex = -1;
    int m_topIndex = 0;
    bool m_hotTrack = true;
};

// Items with an image from an image list before their description.
class TuxPopupImageListBox : public TCustomuxPopupListBox
{
public:
    using TCustomuxPopupListBox::TCustomuxPopupListBox;
    const TImageList *Images() const { return m_images; }
    void SetImages(const TImageList *images);
    bool MultiLine() const { return m_multiLine; }
    void SetMultiLine(bool value) { m_multiLine = value; }

protected:
    void MeasureItem(int index, int &height) override;
    void DrawItem(TCanvas &canvas, int index, const TRect &rect, bool selected) override;

private:
    const TImageList *m_images = nullptr;
    bool m_multiLine = false;
};

// Typing selects: the characters typed within two seconds form a prefix.
class TCustomuxPopupPickListBox : public TCustomuxPopupListBox
{
public:
    using TCustomuxPopupListBox::TCustomuxPopupListBox;
    QString SearchText() const { return m_searchText; }

protected:
    void KeyPress(QChar &key) override;

private:
    QString m_searchText;
    qint64 m_lastKeyTime = 0;
    bool m_typed = false;
};

// A release of the left button closes the editor's list, accepting the item
// when the point lies inside the list.
class TuxPopupPickListBox : public TCustomuxPopupPickListBox
{
public:
    TuxPopupPickListBox(TuxInplaceDropDownEdit *editor);

protected:
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TuxInplaceDropDownEdit *m_dropDown;
};
