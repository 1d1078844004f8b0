#pragma once
// The data-bound lookup list: TCeLookupControl holds the binding to a lookup
// dataset (LookupSource, LookupField, LookupDisplay) and, optionally, to a
// field of a second dataset (DataSource, DataField) that receives the chosen
// key; TCeDBLookupList is the scrolling list window with incremental search.
// A data field that is a lookup field takes its lookup definition from the
// field (lookup-field mode).
#include "lookupedit/locate.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/widgets/control.h"

#include <QTimer>
#include <memory>

enum TLookupListStyle { lsFixed, lsDelimited };
enum TLookupBorderStyle { lbsNone, lbsSingle };

class TCeLookupControl : public TCustomControl
{
public:
    // Sender, IsEmpty, var Graphic, var TextMargin (scoped here: the HTML
    // viewer's image request has the same name).
    using TGetImageEvent = std::function<void(TObject *Sender, bool IsEmpty, QImage &Graphic, int &TextMargin)>;

    explicit TCeLookupControl(QWidget *parent = nullptr);
    ~TCeLookupControl() override;

    // ---- binding
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QString DataField() const { return m_dataFieldName; }
    void SetDataField(const QString &name);
    TDataSource *LookupSource() const;
    void SetLookupSource(TDataSource *source);
    QString LookupField() const;
    void SetLookupField(const QString &name);
    QString LookupDisplay() const { return m_lookupDisplay; }
    void SetLookupDisplay(const QString &names);
    int LookupDisplayIndex() const { return m_lookupDisplayIndex; }
    void SetLookupDisplayIndex(int index) { m_lookupDisplayIndex = index; }
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    bool LookupFieldMode() const { return m_lookupMode; }
    bool ListActive() const { return m_listActive; }
    TField *DisplayField() const { return m_displayField; }
    TField *KeyField() const { return m_keyField; }
    TDataSet *LookupDataSet() const;

    // ---- values
    QString KeyText() const { return m_keyText; }
    QString ShownText() const { return m_shownText; }
    QString DisplayEmpty() const { return m_displayEmpty; }
    void SetDisplayEmpty(const QString &text);
    QString EmptyValue() const { return m_emptyValue; }
    void SetEmptyValue(const QString &value);
    TColor EmptyItemColor() const { return m_emptyItemColor; }
    void SetEmptyItemColor(TColor c);
    bool IgnoreCase = true;
    bool IndexSwitch = true;
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int h);
    QChar FieldsDelimiter() const { return m_fieldsDelimiter; }
    void SetFieldsDelimiter(QChar c);
    TLookupListStyle ListStyle() const { return m_listStyle; }
    void SetListStyle(TLookupListStyle s);
    QString SearchBuffer() const { return m_searchBuffer; }
    bool IsPopup() const { return m_popup; }

    TNotifyEvent OnChange;
    TGetImageEvent OnGetImage;

    // ---- used by the lookup edit
    // Typing into the list's popup while it is hidden finds the row without
    // moving the lookup dataset; it goes there when the event loop is idle,
    // or at once through PlaceDataSet (before the list shows or moves).
    bool SearchPrefix(QString &s);
    bool PlacePending() const { return m_locate->PlacePending(); }
    void PlaceDataSet() { m_locate->PlaceDataSet(); }
    void AssignShownText(const QString &s);
    void AssignKey(const QString &s);
    int PreferredWidth() const;
    int RowHeight() const;
    void HandleSearchKey(QChar key);
    bool CanModifyData() const;

protected:
    virtual void KeyChanged() {}
    virtual void ShownTextChanged() {}
    virtual void LookupLinkActivated();
    virtual void LookupLinkDataChanged() {}
    virtual void FetchPicture(bool isEmpty, QImage &graphic, int &textMargin);
    virtual void EmptyTextChanged(const QString &text) {}
    virtual void ChooseEmpty();
    virtual void ListLayoutChanged() {}

    void DataLinkActivated();
    void DataFieldRelinked();
    void DataRecordChanged(TField *field);
    void ReloadKey();
    void StoreKey(const QString &s);
    void RefreshShownText();
    // deferred: the row may be found without moving (TLocateObject).
    bool LocateField(TField *field, const QString &value, bool exact, bool deferred = false);
    // A field's text on the row found last (pending or current).
    QString FieldText(const TField *field) const { return m_locate->FieldText(field); }
    // The list moves the dataset itself: a pending row is dropped.
    void ForgetPending() { m_locate->ForgetPending(); }
    bool FindKeyText();
    bool FindShownText();
    void ChooseKey(const QString &s);
    void RejectCircularLink();
    void CheckLookupAllowed();
    void SetLookupFieldMode(bool on);
    void PaintPicture(TCanvas &canvas, const TRect &r, const QImage &graphic);
    void ClearSearchBuffer() { m_searchBuffer.clear(); }
    void setShownTextRaw(const QString &s) { m_shownText = s; }
    void setKeyTextRaw(const QString &s) { m_keyText = s; }
    TDataLink *LookupLink() const;
    const QList<TField *> &ListFields() const { return m_listFields; }
    bool m_popup = false;
    bool m_loading = false;

private:
    class TDataSourceLink;
    class TLookupSourceLink;
    friend class TDataSourceLink;
    friend class TLookupSourceLink;

    std::unique_ptr<TDataSource> m_internalSource;
    std::unique_ptr<TDataSourceLink> m_dataLink;
    std::unique_ptr<TLookupSourceLink> m_lookupLink;
    QString m_dataFieldName, m_lookupFieldName, m_lookupDisplay;
    int m_lookupDisplayIndex = 0;
    TField *m_dataField = nullptr, *m_masterField = nullptr, *m_keyField = nullptr, *m_displayField = nullptr;
    QList<TField *> m_listFields;
    QString m_keyText, m_shownText, m_displayEmpty, m_searchBuffer, m_emptyValue;
    TColor m_emptyItemColor = clWindow;
    bool m_listActive = false, m_lookupMode = false;
    std::unique_ptr<TLocateObject> m_locate;
    // Readies the lookup dataset's searches on the shown field when the event
    // loop is first idle after the binding changed.
    QTimer m_prepareSearch;
    int m_itemHeight = 0;
    QChar m_fieldsDelimiter = QLatin1Char(',');
    TLookupListStyle m_listStyle = lsFixed;
    qint64 m_lastSearchKeyTime = 0;   // each control keeps its own
};

class TCeDBLookupList : public TCeLookupControl
{
public:
    explicit TCeDBLookupList(QWidget *parent = nullptr);

    TLookupBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TLookupBorderStyle s);
    int RowCount() const { return m_rowCount; }
    void SetRowCountHeight(int rows);
    int KeyRowIndex();
    void RefreshRows();

    // Used by the popup and the lookup edit.
    void ListKeyDown(Word &key, TShiftState shift);

protected:
    void KeyChanged() override;
    void ShownTextChanged() override;
    void LookupLinkActivated() override;
    void LookupLinkDataChanged() override { RefreshRows(); }
    void EmptyTextChanged(const QString &text) override;
    void ListLayoutChanged() override { Resize(); }
    virtual void DrawRowText(TCanvas &canvas, const TRect &r, bool isEmpty, bool selected);

    void Paint() override;
    void NCPaint(TCanvas &canvas) override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override {}   // fired by MouseDown, on the current record's row only
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos) override;
    void Resize() override;
    void TimerEvent(int id) override;
    void WMVScroll(int code, int pos) override;
    unsigned GetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void SyncScrollBar();
    void PickRowAt(int y);
    void PickCurrent();
    void AutoScrollStep(int y);
    void StopTracking();
    int EmptyRows() const { return DisplayEmpty().isEmpty() ? 0 : 1; }
    int NonClientHeight() const;
    bool m_tracking = false;

private:
    void stepBy(int distance);

    int m_recordIndex = 0, m_recordCount = 0, m_rowCount = 7;
    TLookupBorderStyle m_borderStyle = lbsSingle;
    bool m_keyFound = false, m_timerOn = false, m_locked = false, m_selectEmpty = false;
    int m_lastTrackY = 0;
    int m_scrollStep = 0;
};
