#pragma once
// Combo items: TCustomuxBarCombo (an edit item with a drop-down window next to
// its link), TuxBarCustomCombo (a string list shown in TuxBarDropDownListBox,
// with item index, sorting, owner drawing and incremental matching of typed
// text) and TuxBarCombo, the string combo the forms use.
#include "bars/barbutton.h"
#include "bars/extitemsformtext.h"
#include "platform/widgets/canvas.h"
#include <QStringList>
#include <memory>
#include <vector>

class TuxBarDropDownListBox;

// Owner-draw state of a list row.
enum TOwnerDrawStateFlag : unsigned { odSelected = 1, odFocused = 2 };
using TOwnerDrawState = unsigned;

// The place of a drop-down window of size window opened at pt for a link of
// size link: kept inside the work area, flipped to the other side of the link
// when there is more room there. vertical: the link is in a menu or on a bar
// docked left or right (the window opens beside it).
TPoint AdjustDropDownPoint(TPoint pt, TSize window, TSize link, const TRect &workArea, bool vertical);

// The row that fits typed text, both sides compared upper-cased: the first
// string that begins with the whole text, else the earliest string with the
// longest common beginning, else -1.
int FindPrefixMatch(const QStringList &items, const QString &text);

// Whether w lies in the open drop-down window of a combo item (presses there
// are not outside the open bars).
bool InOpenComboDropDown(const QWidget *w);

class TCustomuxBarCombo : public TuxBarEdit, public TFormKeptProperties
{
public:
    explicit TCustomuxBarCombo(TuxBarManager *manager);
    QString ClassName() const override { return QStringLiteral("TCustomuxBarCombo"); }

    bool ShowEditor() const { return !EditorDisabled; }
    void SetShowEditor(bool v);

    std::function<void(TCustomuxBarCombo *, quint16, TShiftState, bool &)> OnCheckKeyForDropDownWindow;
    TNotifyEvent OnCloseUp, OnDropDown;
    std::function<void(TCustomuxBarCombo *, QWidget *&)> OnGetDropDownWindow;
    // Set by the combo control while it paints the item (not owned).
    TCanvas *DrawingCanvas = nullptr;

    virtual bool CheckKeyForDropDown(Word key, TShiftState shift);
    virtual void DrawValue(const TRect &rect, TuxBarItemLink *link);
    virtual QWidget *GetDropDownWindow();
    virtual TCanvas *GetCanvas();
    virtual void AfterDropDown() {}
    virtual void CloseUp();
    // Shows the drop-down window at the screen point (x, y).
    virtual void DropDown(int x, int y);

    bool IsDroppedDown() const;
    void SetDroppedDown(bool value);

protected:
    void AdjustDropDownPosition(int &x, int &y);
    // A value was chosen in the drop-down: the use is counted on the link and
    // every open bar chain closes with the drop-down.
    void ValueChosen();
};

class TuxBarCustomCombo : public TCustomuxBarCombo
{
public:
    explicit TuxBarCustomCombo(TuxBarManager *manager);
    ~TuxBarCustomCombo() override;
    QString ClassName() const override { return QStringLiteral("TuxBarCustomCombo"); }

    int DropDownCount = 8;
    int DropDownWidth = 0;
    int ItemHeight = 0;
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int value);
    const QStringList &Items() const { return m_items; }
    void SetItems(const QStringList &items);
    // Edits of the list in place; each ends with ItemsChanged.
    void AddItem(const QString &s);
    void ClearItems();
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool value);
    TuxBarDropDownListBox *ListBox() const { return m_listBox.get(); }

    std::function<void(TuxBarCustomCombo *, int, const TRect &, TOwnerDrawState)> OnDrawItem;
    std::function<void(TuxBarCustomCombo *, int, int &)> OnMeasureItem;

    void SetText(const QString &value) override;
    virtual void DrawItem(int index, const TRect &rect, TOwnerDrawState state);
    virtual int GetDropDownWidth();
    virtual void MeasureItem(int index, int &height);
    virtual void MeasureItemWidth(int index, int &width);
    void DrawValue(const TRect &rect, TuxBarItemLink *link) override;
    QWidget *GetDropDownWindow() override;
    TCanvas *GetCanvas() override;
    bool CheckKeyForDropDown(Word key, TShiftState shift) override;
    void CloseUp() override;
    void CurChange() override;
    void AfterDropDown() override;
    void DropDown(int x, int y) override;

    int GetCurItemIndex() const;
    int GetItemHeight(int index) { int h = 0; MeasureItem(index, h); return h; }
    // The list's row was clicked: the menus close and the row becomes the index.
    void ChooseRow(int index);
    // Brings the editor's row (and the open list) in line with the typed text.
    void SyncListToText();

protected:
    virtual void ItemsChanged();
    // The rows were sorted: row i came from row order[i] (what goes with a
    // row moves with it).
    virtual void RowsMoved(const std::vector<int> &order) { (void)order; }

private:
    void sortItems();
    int m_itemIndex = -1;
    QStringList m_items;
    bool m_sorted = false;
    std::unique_ptr<TuxBarDropDownListBox> m_listBox;
    // Measuring without a canvas at hand (no drawing canvas, list not painting).
    std::unique_ptr<QImage> m_measureImage;
    std::unique_ptr<TCanvas> m_measureCanvas;
};

class TuxBarCombo : public TuxBarCustomCombo
{
public:
    using TuxBarCustomCombo::TuxBarCustomCombo;
    QString ClassName() const override { return QStringLiteral("TuxBarCombo"); }
};
