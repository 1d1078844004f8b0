#pragma once
// TuxBarPopupLookupControl: the grid of the lookup combo. It shows the list
// fields of the lookup dataset for a window of records around the current one
// (one column per field, the last taking the rest), follows the dataset through
// its own data link, and moves it by keys, mouse, drag-scrolling and its
// scroll bar. As the combo's drop-down it is a top-level window that never
// takes the focus, framed by TuxBarPopupFrame and sized in whole rows; in the
// chooser dialog it is a plain child control.
#include "bars/popupframe.h"
#include "platform/widgets/control.h"

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TuxBarLookupCombo;

class TuxBarPopupLookupControl : public TCustomControl
{
public:
    TuxBarPopupLookupControl(TuxBarLookupCombo *combo, bool popupMode, QWidget *parent = nullptr);
    ~TuxBarPopupLookupControl() override;

    bool PopupMode() const { return m_popupMode; }
    TuxBarPopupFrame &Frame() { return m_frame; }
    TDataSource *ListSource() const;
    void SetListSource(TDataSource *source);
    // Field names separated by ";"; the searched one by index (0 when out of range).
    void SetFieldNames(const QString &names);
    void SetListFieldIndex(int index);
    const std::vector<TField *> &ListFields() const { return m_listFields; }
    TField *SearchField() const { return m_searchField; }
    bool LinkActive() const;
    TDataSet *DataSet() const;

    int RowHeight() const;
    // The window height for n rows (1..100), with the frame and its strip.
    int HeightForRows(int rows) const;
    int VisibleRows() const { return m_visibleRows; }
    void SetVisibleRows(int rows);
    // Screen y of the middle of the combo's editor: sizing keeps the edge
    // that faces it.
    int EditorMiddle = 0;
    // The drag-scroll period for a mouse that many pixels outside the rows.
    static int ScrollPeriod(int distance);

    // The combo's editor shows the searched field of the current record.
    void SyncToCombo();
    // A double-click on the current row (the chooser dialog accepts).
    TNotifyEvent OnGridDblClick;

protected:
    void Paint() override;
    void NCPaint(TCanvas &canvas) override;
    int NCHitTest(const TPoint &widgetPt) override;
    void NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &widgetPt) override;
    void KeyDown(Word &key, TShiftState shift) override;
    unsigned GetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void TimerEvent(int id) override;
    void Resize() override;
    void WMVScroll(int code, int pos) override;
    void FontChanged() override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void placeFoundRow();
    class Link;
    friend class Link;
    void updateFields();
    void dataChanged();
    void updateScrollBar();
    void moveBy(int distance);
    void selectRowAt(int y);
    void stopScrollTimer();
    void drawRow(TCanvas &c, const TRect &r, bool active);

    TuxBarLookupCombo *m_combo;
    bool m_popupMode;
    TuxBarPopupFrame m_frame;
    std::unique_ptr<Link> m_link;
    QString m_fieldNames;
    int m_listFieldIndex = 0;
    TField *m_searchField = nullptr;
    std::vector<TField *> m_listFields;
    int m_visibleRows = 7;
    bool m_tracking = false;
    int m_scrollPeriod = 0;
    int m_scrollDirection = 0;
    bool m_snapping = false;
};
