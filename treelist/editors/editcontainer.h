#pragma once
// TCustomuxContainer: the base of controls that host in-place editors (the tree
// list and the grid). Editors ask their host for colours, fonts, permissions and
// key routing through the hooks below; the host brackets the loading of a value
// into its editor. Also: the light hint window that shows a truncated cell text
// in full, and the base of the popups that drop-down editors open.
#include "platform/widgets/control.h"
#include "treelist/editors/editstyle.h"

class TuxInplaceEdit;
class TuxEditStyle;

// The process-wide brush of editor and popup shadows (button-shadow colour).
const TBrush &ShadowBrush();

class TCustomuxContainer : public TCustomControl
{
public:
    explicit TCustomuxContainer(QWidget *parent = nullptr);

    virtual bool CanEditModify() { return false; }
    virtual bool IsEditValidChar(QChar ch) { return false; }
    virtual bool ReservedQuery() { return true; }
    virtual std::unique_ptr<TuxEditStyle> CreateEditStyle(TuxInplaceEdit *edit);
    // Scrolls by lines as the vertical scroll bar would.
    virtual void MouseWheelScroll(bool up, int lines);
    virtual TColor GetEditColor() { return Color(); }
    virtual const TFont &GetEditFont() { return Font(); }
    virtual bool IsReadOnly() { return false; }
    virtual bool IsFocusRectHidden() { return false; }
    // The control's OnKeyDown with the editor's key.
    virtual void EditKeyDown(Word &key, TShiftState shift);
    virtual bool IgnoreEditorKeys() { return false; }
    virtual bool IsImmediateEditor() { return false; }
    virtual bool IsButtonAlwaysShown() { return false; }
    virtual bool IsTabNavigation() { return false; }
    virtual void MoveEditorFocus(bool backward) {}
    virtual void EditorFocusChanged() {}
    virtual void BeginLoadEditValue() { m_loading = true; }
    virtual void EndLoadEditValue() { m_loading = false; }
    virtual TuxPopupBorder GetDefaultPopupBorder() { return pbFrame3D; }

    // Set while a value is loaded into the editor.
    bool IsLoadingEditValue() const { return m_loading; }

protected:
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos) override;

private:
    friend class TuxInplaceEdit;
    bool m_loading = false;
};

// A tooltip that lets the mouse through to the control below.
class TuxContainerHintWindow : public TCustomControl
{
public:
    TuxContainerHintWindow();
    // At a screen point, at most as wide as the screen, in the status font.
    void ShowHint(const TPoint &point, const QString &text, const TFont &font);
    void ShowHintEx(const TPoint &point, int maxWidth, bool useFontSize, const TFont &font, const QString &text);
    QString Text() const { return m_text; }

protected:
    void Paint() override;
    int NCHitTest(const TPoint &widgetPt) override;

private:
    QString m_text;
};
