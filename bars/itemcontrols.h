#pragma once
// Item controls: the view of one visible link inside one bar window. They are
// plain objects (not windows) that measure and paint their link and react to
// presses and releases; edit controls own an inner edit window.
#include "bars/bartypes.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/tobject.h"
#include <functional>
#include <memory>
#include <typeindex>

class TCustomuxBarControl;
class TTextBox;
class TuxBarItem;
class TuxBarItemLink;
class TuxBarManager;

class TuxBarItemControl : public TObject
{
public:
    explicit TuxBarItemControl(TuxBarItemLink *link);
    ~TuxBarItemControl() override;

    TuxBarItemLink *Link() const { return m_link; }
    TuxBarItem *Item() const;
    TCustomuxBarControl *Parent() const { return m_parent; }
    TuxBarManager *Manager() const;

    TRect SeparatorRect;
    bool RowBreak = false;
    bool HasWindow = false;
    bool DroppedDown = false;
    bool IsLastInRow = false;
    bool Clicking = false;
    bool SelectedByMouse = false;
    // In an expanded personalized menu: not among the recent links, and the
    // first of a run of such (or of recent ones after them).
    bool RarelyUsed = false;
    bool RarelyUsedRunStart = false;

    // ---- change notifications ----
    virtual void BeginGroupChanged();
    virtual void CaptionChanged();
    virtual void EnabledChanged();
    virtual void GlyphChanged();
    virtual void ShortCutChanged() {}
    virtual void VisibleChanged();
    virtual void ContentChanged() { Repaint(); }
    virtual void SizeChanged();

    // ---- behaviour ----
    virtual bool CanClick() const { return true; }
    virtual void Click(bool byMouse);
    virtual void DropDown(bool) { DroppedDown = true; }
    virtual void CloseUp(bool) { DroppedDown = false; }
    virtual void ControlActivate(bool) {}
    virtual void ControlClick(bool byMouse);
    virtual bool IsSelected() const;
    QString GetCaption() const;
    bool GetEnabled() const;
    QImage GetGlyph() const;
    int GetImageIndex() const;
    const TImageList *GetImages() const;
    QString GetHint() const;
    virtual int GetHeight() { return 0; }
    virtual int GetWidth() { return 0; }
    virtual bool ClosesMenuOnClick() const { return true; }
    // kind: 0 toolbar, 1 menu, 2 turned vertical toolbar.
    virtual void Draw(TCanvas &c, const TRect &rect, int kind) {}
    void Repaint();
    bool HasGlyph() const;
    bool HasImage() const;
    bool InMenu() const;
    bool Rotated() const;
    bool InToolbar() const { return !InMenu(); }

protected:
    // A row of a menu: glyph cell, highlight, caption and the shortcut text.
    void DrawMenuRow(TCanvas &c, const TRect &rect, bool showGlyph, bool down, const QString &rightText);
    // Sizes are measured once per turn of the bar: every change that alters
    // them rebuilds the bar, which makes new controls.
    TSize cachedSize(const std::function<TSize()> &measure);
    void DrawGlyphArea(TCanvas &c, const TRect &rect, int kind, bool pressed, bool down, bool selected, bool noGlyph);
    TuxBarItemLink *m_link;
    TCustomuxBarControl *m_parent;

private:
    int m_sizeKey = -1;
    TSize m_size;
};

class TuxBarButtonControl : public TuxBarItemControl
{
public:
    using TuxBarItemControl::TuxBarItemControl;
    ~TuxBarButtonControl() override;
    bool DropDownMenuOpen = false;
    bool ActivatedByPress = false;
    // Opens the drop-down menu of a split button.
    void ShowDropDownMenu(bool byMouse);
    // The rectangle of the arrow part (parent client coordinates; empty when none).
    TRect ArrowRect() const;

    TuxBarPaintStyle GetPaintStyle() const;
    virtual int GetArrowWidth() const;
    virtual int CalcHeight();
    virtual int CalcWidth();
    int GetHeight() override;
    int GetWidth() override;
    bool IsSelected() const override;
    bool ClosesMenuOnClick() const override;
    void ControlActivate(bool byMouse) override;
    void ControlClick(bool byMouse) override;
    void GlyphChanged() override;
    void Draw(TCanvas &c, const TRect &rect, int kind) override;
    // Shows the caption on a toolbar.
    bool ShowsCaption() const;
    bool ShowsGlyph() const;
    // The button's arrow part (bsDropDown).
    bool HasArrowPart() const;
};

class TuxBarWinControl : public TuxBarItemControl
{
public:
    explicit TuxBarWinControl(TuxBarItemLink *link);
    ~TuxBarWinControl() override;
    bool CanClick() const override;
    bool ClosesMenuOnClick() const override { return false; }
    void ControlActivate(bool byMouse) override;
    void CloseUp(bool byMouse) override;
    TRect GetEditorRect() const;
    virtual QString GetEditorText() const;
    virtual void SetFocused(bool value);
    virtual void SetEditorText(const QString &text);
    // The editor's text set from code with a selection in one step, without
    // the select-all of SetEditorText between: a completion at each key.
    void SetEditorTextSelected(const QString &text, int selStart, int selLength);
    // A press on the control beside its open editor (at the parent's PressPoint).
    virtual void PressWhileEditing() {}
    bool Editing() const { return m_editing; }
    TTextBox *Editor() const { return m_editor.get(); }
    // The open editor put over the rectangle the last paint gave it (called
    // after each paint of the control): an editor opened before its bar was
    // first painted had no rectangle, and a bar laid out anew moves it.
    void PlaceEditor();
    TRect EditorRect;

protected:
    virtual void CreateEditorWindow();
    void DestroyEditorWindow();
    // Keys of the editor; return true when the key was handled.
    virtual bool EditorKeyDown(Word &key, TShiftState shift);
    std::unique_ptr<TTextBox> m_editor;
    bool m_editing = false;
    bool m_settingText = false;

private:
    // EditorRect in the coordinates of the editor's window.
    QRect editorGeometry() const;
};

class TuxBarEditControl : public TuxBarWinControl
{
public:
    using TuxBarWinControl::TuxBarWinControl;
    void ControlActivate(bool byMouse) override;
    bool IsSelected() const override;
    int GetHeight() override;
    int GetWidth() override;
    void Draw(TCanvas &c, const TRect &rect, int kind) override;
    void SetEditorText(const QString &text) override;

protected:
    void CreateEditorWindow() override;
    bool EditorKeyDown(Word &key, TShiftState shift) override;
};

class TuxBarStaticControl : public TuxBarItemControl
{
public:
    using TuxBarItemControl::TuxBarItemControl;
    bool CanClick() const override { return false; }
    bool ClosesMenuOnClick() const override { return false; }
    int GetHeight() override;
    int GetWidth() override;
    void Draw(TCanvas &c, const TRect &rect, int kind) override;

private:
    TSize size();
};

class TuxBarLargeButtonControl : public TuxBarButtonControl
{
public:
    using TuxBarButtonControl::TuxBarButtonControl;
    int GetHeight() override;
    int GetWidth() override;
    void Draw(TCanvas &c, const TRect &rect, int kind) override;
    // The images by the rules of the large button (null when none).
    QImage LargeImage() const;
    QImage HotImage() const;

private:
    TSize toolbarSize();
};

// The registry of item classes: the control class made for a link's item, by
// the item's exact class.
using TuxBarItemControlFactory = std::function<TuxBarItemControl *(TuxBarItemLink *)>;
void RegisterBarItemControl(std::type_index itemClass, TuxBarItemControlFactory factory);
TuxBarItemControlFactory FindBarItemControl(std::type_index itemClass);
