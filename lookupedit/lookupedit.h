#pragma once
// TCeLookupEdit: a text edit with a drop-down list of a lookup dataset's
// records. Typing searches the list and completes the text with the first
// matching display value; the button or Alt+Down shows the list; choosing a
// row puts its display text into the edit. Its value is its text.
#include "lookupedit/comboedit.h"
#include "lookupedit/lookupcontrol.h"

class TCeLookupEdit;

// The popup of the lookup edit: a borderless window that never takes the
// focus, holding the lookup list.
class TPopupDataWindow : public TPopupWindow
{
public:
    explicit TPopupDataWindow(TCeLookupEdit *edit);
    TCeDBLookupList *List() const { return m_list; }
    // Sizes the window for a number of rows and a width.
    void SetRowsAndWidth(int rows, int width);
    // Called with Accept when a release ends a choice in the list.
    std::function<void(bool accept)> CloseUpCallback;
    void RaiseCloseUp(bool accept);

protected:
    void NCPaint(TCanvas &canvas) override;
    void Resize() override;

private:
    void ListClicked();
    TCeLookupEdit *m_edit;
    TCeDBLookupList *m_list;
};

class TCeLookupEdit : public TCustomComboEdit
{
public:
    explicit TCeLookupEdit(QWidget *parent = nullptr);
    ~TCeLookupEdit() override;

    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int n) { m_dropDownCount = std::clamp(n, 1, 50); }
    int DropDownWidth = 0;
    bool PopupOnlyLocate = true;
    TNotifyEvent OnCloseUp, OnDropDown;

    TPopupDataWindow *PopupWindow() const { return m_popupWindow; }
    TCeDBLookupList *List() const { return m_popupWindow->List(); }
    TDataSource *LookupSource() const { return List()->LookupSource(); }
    void SetLookupSource(TDataSource *s) { List()->SetLookupSource(s); }
    QString LookupField() const { return List()->LookupField(); }
    void SetLookupField(const QString &f) { List()->SetLookupField(f); }
    QString LookupDisplay() const { return List()->LookupDisplay(); }
    void SetLookupDisplay(const QString &f) { List()->SetLookupDisplay(f); }
    int LookupDisplayIndex() const { return List()->LookupDisplayIndex(); }
    void SetLookupDisplayIndex(int i) { List()->SetLookupDisplayIndex(i); }
    TLookupListStyle ListStyle() const { return List()->ListStyle(); }
    void SetListStyle(TLookupListStyle s) { List()->SetListStyle(s); }
    QChar FieldsDelimiter() const { return List()->FieldsDelimiter(); }
    void SetFieldsDelimiter(QChar c) { List()->SetFieldsDelimiter(c); }
    void SetOnGetImage(TCeLookupControl::TGetImageEvent e) { List()->OnGetImage = std::move(e); }

    void OpenPopup(bool disableEdit) override;
    bool ChangeGuard() const { return m_changeGuard; }

protected:
    friend class TPopupDataWindow;
    void PlacePopup(const TPoint &origin) override;
    void HidePopupWindow() override;
    bool CanAcceptPopup(Variant &value) override;
    void PassValueToPopup(const Variant &value) override;
    void TakeValueFromPopup(Variant &value) override;
    void PopupTextChanged() override;
    void TextChanged() override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

private:
    TPopupDataWindow *m_popupWindow;
    bool m_changeGuard = false;
    bool m_typedDeletion = false;
    int m_dropDownCount = 8;
};
