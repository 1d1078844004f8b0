#pragma once
// TuxInplaceEdit: the base of every cell editor.
//
// In place (the class answers IsInplace) the editor is a borderless child of a
// host control (a TCustomuxContainer such as the tree list) that moves it over
// the focused cell, shows, hides and reuses it; focus, navigation keys,
// colours, permissions and valid characters are negotiated with the host.
// Stand-alone it is an ordinary tab-stop control that draws its own frame.
//
// Cells that are not being edited are painted without any editor window: the
// editor's class object (TuxInplaceEditClass, one per editor kind) draws a
// cell from a view-data object, so one class paints all cells of a column and
// the live editor looks exactly like the painted cells.
#include "platform/runtime/exception.h"
#include "platform/runtime/variant.h"
#include "platform/widgets/control.h"
#include "treelist/editors/editstyle.h"

#include <QRegion>
#include <memory>

class TCustomuxContainer;
class TuxInplaceEdit;

// The text of an invalid entry.
QString SuxEditInvalidInput();

// A rejected value; raised by TuxInplaceEdit::ValidateEdit.
class EuxEditInvalidInput : public Exception
{
public:
    using Exception::Exception;
};

// Properties set explicitly instead of taken from a data definition.
enum TuxEditStoredValue : uint16_t {
    svAlignment = 0x0001,
    svMaxLength = 0x0002,
    svEditMask = 0x0004,
    svValueType = 0x0008,
    svMaxValue = 0x0010,
    svMinValue = 0x0020,
    svReadOnly = 0x0040,
    svDisplayFormat = 0x0100
};
using TuxEditStoredValues = uint16_t;

// Draw alignment of the view data.
enum : uint8_t { daTop = 0, daCenter = 1, daBottom = 2, daWordWrap = 3 };

// Everything a class needs to paint one editor or one cell.
class TuxEditViewData
{
public:
    virtual ~TuxEditViewData() = default;

    bool Enabled = true;
    bool Focused = false;
    bool Selected = false;
    TColor BorderColor = clWindowFrame;
    TuxEditBorderStyle BorderStyle = xbs3D;
    TuxEditButtonViewStyle ButtonStyle = bts3D;
    bool ButtonsTransparent = false;
    bool StandAloneText = false;
    TuxEditEdges Edges = edgAll;
    bool Shadow = false;
    bool OpaqueText = false;
    bool Transparent = false;
    TRect Offsets;
    TRect ViewBounds;
    TAlignment Alignment = taLeftJustify;
    uint8_t DrawAlignment = daTop;
    TBrush Brush;
    TColor BkColor = clWindow;
    TFont Font;
    TColor TextColor = clWindowText;
    bool EditWindow = false;
    Variant Data;
    int DataLength = 0;
    bool CalcHeight = false;
    int LineCount = 0;
    int TextHeight = 0;
    int LineHeight = 0;
    TCursor Cursor = 0;
};

// Geometry of an editor, filled by CalcViewInfo.
struct TuxEditViewInfo
{
    int BorderWidth = 0;
    int ShadowSize = 0;
    TRect Bounds;
    TRect ClientRect;
    bool EdgeLeft = false;
    bool EdgeTop = false;
    bool EdgeRight = false;
    bool EdgeBottom = false;
    TRect BorderRect;
    TRect ShadowRect;
};

// The class of an editor kind: creates editors and view data, and paints
// editors and cells from view data without any editor window.
class TuxInplaceEditClass
{
public:
    virtual ~TuxInplaceEditClass() = default;
    virtual QString ClassName() const { return QStringLiteral("TuxInplaceEdit"); }
    // A new editor of this kind; in place the host is its owner and parent.
    virtual TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const;
    virtual std::unique_ptr<TuxEditViewData> CreateViewDataObject() const;  // GetViewDataClass
    // The edit style of an editor of this kind (GetEditStyleClass); a host
    // that has its own style kind creates that instead.
    virtual std::unique_ptr<TuxEditStyle> CreateEditStyle(TuxInplaceEdit *edit) const;
    virtual bool IsInplace() const { return true; }

    virtual void CalcViewInfo(const TuxEditViewData &viewData, bool autoSize, TuxEditViewInfo &viewInfo) const;
    // Paints a whole editor (border and content) and, when given, removes the
    // painted area from the region.
    virtual void ExcludeFromRegion(TCanvas &canvas, TuxEditViewData &viewData, QRegion *region) const;
    virtual void DrawBorder(TCanvas &canvas, const TuxEditViewInfo &viewInfo, const TuxEditViewData &viewData) const;
    virtual bool DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &viewData) const;
    virtual TCursor GetCursor(int x, int y, const TuxEditViewData &viewData) const;
    virtual int GetMinHeight(const TuxEditViewData &viewData) const;
    // The natural content size used by auto-size; empty here.
    virtual void GetButtonsRect(const TuxEditViewData &viewData, TRect &rect) const;
    // Backspace, ".", "-" (flag 0x01), Ctrl+V / Ctrl+X (flag 0x04).
    virtual bool IsNumericControlChar(Word code, unsigned flags) const;

    // The window region of an editor: empty (the whole window) when no shadow,
    // a border wider than 1 and all four edges; else border joined with shadow.
    static QRegion EditorRegion(const TuxEditViewInfo &viewInfo);
    // Asynchronous key state: Ctrl down and Alt up.
    static bool IsCtrlPressed();
};

using TuxEditValidateEvent = std::function<void(TObject *Sender, QString &ErrorText, bool &Accept)>;

// Optional binding of an editor to a data source. No editor kind of the
// program creates one; the editor only calls what is declared here.
class TuxEditDataDefinition
{
public:
    virtual ~TuxEditDataDefinition() = default;
    virtual TAlignment Alignment() const { return taLeftJustify; }
    virtual bool ReadOnly() const { return false; }
    virtual int MaxLength() const { return 0; }
    virtual QString EditMask() const { return QString(); }
    virtual bool CanModify() const { return true; }
    virtual Variant DisplayValue() const { return Variant(); }
    virtual Variant StoredValue() const { return DisplayValue(); }
    virtual bool IsValidChar(QChar) const { return true; }
    virtual void SetEditValue(const Variant &) {}
    virtual void UpdateRecord() {}
    virtual void Reset() {}

    // Wired by the editor.
    std::function<void()> OnDefinitionChanged;
    std::function<void()> OnDataChanged;
    std::function<void(bool &done)> OnFocusRequest;
    std::function<void()> OnUpdateData;
};

class TuxInplaceEdit : public TCustomControl, public TuxStyleListener
{
public:
    TuxInplaceEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceEdit() override;

    static const TuxInplaceEditClass &ClassType();
    const TuxInplaceEditClass &EditClass() const { return *m_class; }
    bool IsInplace() const { return m_class->IsInplace(); }
    // The host (owner) of an in-place editor; none stand-alone.
    TCustomuxContainer *Container() const { return m_host; }

    // ---- value ----
    virtual void SetEditValue(const Variant &value);
    virtual void GetEditValue(Variant &value);
    Variant EditValue() { Variant v; GetEditValue(v); return v; }
    virtual void GetDisplayValue(Variant &value, bool forPaint);
    virtual void GetDisplayText(QString &text);
    // The raw text of the window.
    virtual QString WindowText() const { return m_text; }
    virtual void SetWindowText(const QString &text);
    // The editor's text (the mask editor reads it without blanks).
    virtual QString GetText() const { return WindowText(); }
    virtual void SetText(const QString &text) { SetWindowText(text); }

    virtual void RefreshDefaults();
    virtual void DataChanged();
    virtual void FocusRequested(bool &done);
    virtual void DataDefinitionChanged();
    virtual void UpdateData();
    virtual void AfterDataUpdate() {}
    virtual bool IsValidChar(QChar ch);
    virtual void Changed();
    virtual std::unique_ptr<TuxEditDataDefinition> CreateDataDefinition() { return nullptr; }
    virtual std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint);
    virtual void FocusChanged();
    virtual bool CanModify();
    virtual bool GetPendingFlag() { return false; }
    virtual bool GetModified() const { return m_modified; }
    virtual bool NeedRepaintOnFocus() { return !IsTextEditable(); }
    virtual bool HandlesMouseWheel() { return false; }
    virtual bool WantTabs() { return false; }
    virtual void FocusAdjacentCell(bool backward);
    virtual void RestoreText();
    virtual void SetActive(bool value);
    virtual void SetAlignmentValue(TAlignment value);
    virtual void SetReadOnlyValue(bool value);
    virtual void SetModified(bool value);
    virtual void SetSelected(bool value);
    void UpdateBounds() override;
    virtual void AfterShow() {}
    virtual bool CanEdit();
    virtual TAlignment GetDefaultAlignment() { return taLeftJustify; }
    virtual bool GetDefaultReadOnly();
    virtual bool GetDataReadOnly();
    virtual void CaretToEnd() {}
    // The widget that gets the focus now, or none.
    virtual QWidget *FocusLost(QWidget *newFocus);
    virtual void Hide();
    virtual bool IsTextEditable() { return false; }
    virtual bool ValidateOnEnter() { return false; }
    virtual bool IsFocused();
    virtual bool RepaintOnActivate();
    virtual bool IsSelected();
    virtual bool IsButtonAlwaysShown();
    virtual bool CanRestoreText() { return IsTextEditable(); }
    virtual bool CanUndo() { return IsTextEditable(); }
    virtual void MouseDownFromContainer(TMouseButton button, TShiftState shift, int x, int y) {}
    virtual void MouseUpFromContainer() {}
    virtual void RestoreDefaults();
    virtual void SelectAll() {}
    virtual void SetTextModified(const QString &text);
    virtual void Show();
    virtual void ValidateEdit();

    // ---- host protocol ----
    void ShowAt(const TRect &cellRect);
    void BeginShowLock() { ++m_showLock; }
    void EndShowLock() { --m_showLock; }
    bool IsVisible() const;
    bool Active() const { return m_active; }
    bool Hot() const { return m_hot; }
    void SetQuietValidation(bool on) { m_quietValidation = on; }
    bool QuietValidation() const { return m_quietValidation; }
    void SetActivatingClickTime(qint64 t) { m_activatingClickTime = t; }
    qint64 ActivatingClickTime() const { return m_activatingClickTime; }
    void BeginValidationLock() { ++m_validationLock; }
    void EndValidationLock() { --m_validationLock; }
    int ValidationLock() const { return m_validationLock; }

    // ---- properties ----
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    bool Modified() const { return GetModified(); }
    TRect Offsets() const { return m_offsets; }
    void SetOffsets(const TRect &value);
    bool ReadOnly();
    void SetReadOnly(bool value);
    TuxEditStyle &Style() const { return *m_style; }
    TuxStyleController *StyleController() const override { return m_styleController; }
    void SetStyleController(TuxEditStyleController *value);
    void StyleControllerDestroyed(TuxStyleController *controller) override;
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    TuxEditStoredValues StoredValues() const { return m_storedValues; }
    void SetStoredValues(TuxEditStoredValues value) { m_storedValues = value; }
    // The value written to a stored form: the low 8 bits, nothing when empty.
    bool IsStoredValuesStored() const { return m_storedValues != 0; }
    uint8_t StoredValuesForStore() const { return uint8_t(m_storedValues & 0xFF); }
    bool IsHeightStored() const { return !(m_autoSize && !IsInplace()); }
    TuxEditDataDefinition *DataDefinition() const { return m_dataDefinition.get(); }

    TNotifyEvent OnChange;
    TuxEditValidateEvent OnValidate;

protected:
    TuxInplaceEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);
    // Creates the data definition and wires it (call from the most derived
    // constructor when a kind has one).
    void InitDataDefinition();
    // Size and window region from the view info.
    void RecalcSizeAndRegion();
    // The focus-dependent recalculation of FocusChanged and FocusLost.
    void FocusRecalc();

    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void KeyUp(Word &key, TShiftState shift) override;
    unsigned GetDlgCode() override;
    void Paint() override;
    void NCPaint(TCanvas &canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    void FontChanged() override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

    // The key handling shared with derived editors that run their own first
    // steps: the modification filter (Backspace, Delete, Shift+Insert, Ctrl+V,
    // Ctrl+X swallowed unless the editor may edit and modify).
    void ModificationFilter(Word &key, TShiftState shift);
    // In place: the host's KeyDown for navigation keys, F2 and the host's hook.
    // Answers true when the key was consumed.
    bool InplaceKeyDown(Word &key, TShiftState shift);
    // Beep through the program's dialogs layer.
    static void Beep();
    // The key being handled gives no key press (Enter and Tab of an in-place
    // editor, keys the editor handled itself).
    void DropPendingKeyPress()
    {
        RemovePendingKeyPress();
        m_dropKeyPress = true;
    }
    bool m_dropKeyPress = false;

    bool m_settingValue = false;
    bool m_listValueGuard = false;
    bool m_wholeAreaButton = false;

private:
    const TuxInplaceEditClass *m_class;
    TCustomuxContainer *m_host = nullptr;
    bool m_active = false;
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
    TAlignment m_dataAlignment = taLeftJustify;
    std::unique_ptr<TuxEditDataDefinition> m_dataDefinition;
    int m_showLock = 0;
    bool m_modified = false;
    TRect m_offsets;
    bool m_savedModified = false;
    QString m_savedText;
    bool m_readOnly = false;
    bool m_hot = false;
    std::unique_ptr<TuxEditStyle> m_style;
    TuxStyleController *m_styleController = nullptr;
    bool m_transparent = false;
    bool m_shown = false;
    int m_validationLock = 0;
    bool m_quietValidation = false;
    TuxEditStoredValues m_storedValues = 0;
    qint64 m_activatingClickTime = 0;
    QString m_text;  // the window text of an editor without a text window
};
