#pragma once
// TCeSpeedButton: a push button painted through an off-screen image, with a
// glyph of up to five state images, a caption, a flat look that lights up
// under the mouse, radio-like groups, auto-repeat while held and an attached
// drop-down menu. The base of the combo edit's button.
#include "lookupedit/buttonglyph.h"
#include "platform/widgets/control.h"

#include <QPointer>

#include <QMenu>

class TCeSpeedButton : public TCustomControl
{
public:
    explicit TCeSpeedButton(QWidget *parent = nullptr);
    ~TCeSpeedButton() override;

    // ---- properties
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int v);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool v);
    bool Down() const { return m_down; }
    void SetDown(bool v);
    bool Flat() const { return m_flat; }
    void SetFlat(bool v);
    TButtonStyle Style() const { return m_style; }
    void SetStyle(TButtonStyle v);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout v);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int v);
    int Margin() const { return m_margin; }
    void SetMargin(int v);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    bool MarkDropDown() const { return m_markDropDown; }
    void SetMarkDropDown(bool v);
    bool GrayedInactive() const { return m_grayedInactive; }
    void SetGrayedInactive(bool v);
    QMenu *DropDownMenu() const { return m_menu; }
    void SetDropDownMenu(QMenu *menu);
    TPopupAlignment MenuAlignment = paLeft;       // the menu's own alignment
    TCeDropDownMenuPos MenuPosition() const { return m_menuPosition; }
    void SetMenuPosition(TCeDropDownMenuPos v);
    bool AllowTimer() const { return m_allowTimer; }
    void SetAllowTimer(bool v);
    int InitPause = 500;
    int RepeatInterval = 100;
    int ModalResult = 0;
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &s);
    const QImage &Glyph() const { return m_glyph.Glyph(); }
    void SetGlyph(const QImage &glyph) { m_glyph.SetGlyph(glyph); }
    int NumGlyphs() const { return m_glyph.NumGlyphs(); }
    void SetNumGlyphs(int n) { m_glyph.SetNumGlyphs(n); }
    TAlignment Alignment() const { return m_glyph.Alignment(); }
    void SetAlignment(TAlignment a) { m_glyph.SetAlignment(a); }
    bool WordWrap() const { return m_glyph.WordWrap(); }
    void SetWordWrap(bool on) { m_glyph.SetWordWrap(on); }
    void SetEnabled(bool on);

    TCeButtonState State() const { return m_state; }
    bool MouseInControl() const { return m_mouseInControl; }
    TCeButtonGlyph &ButtonGlyph() { return m_glyph; }
    bool RepeatTimerActive() const { return m_repeatTimer; }

    // A point counts as inside when 0 <= x < client width and 0 <= y <= client height.
    bool PointInside(int x, int y) const;
    // Where the drop-down menu opens, in client coordinates.
    TPoint DropMenuAnchor() const;
    // Shows the drop-down menu at a client point (through the modal hook);
    // false when there is none or it does not pop up by itself.
    bool PopUpDropDownMenu(const TPoint &clientPt, bool manual);
    bool MenuAutoPopup = true;

    // Paints the frame and answers the rectangle inside it.
    static TRect PaintButtonBorder(TCanvas &canvas, const TRect &r, bool pressed, bool flat, TButtonStyle style);

protected:
    void Paint() override;
    virtual TRect DrawFace(TCanvas &canvas, const TRect &paintRect, bool markDropDown, TCeButtonState glyphState);
    virtual void MouseEntered();
    virtual void MouseLeft();
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    // The click itself (modal result, OnClick); Click() calls it once per press.
    virtual void DoClick();
    void DblClick() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void TimerEvent(int id) override;
    void changeEvent(QEvent *e) override;
    void FinishPress(TMouseButton button, int x, int y);
    void RefreshHover();
    bool MenuTracking() const { return m_menuTracking; }

private:
    void NotifyGroup();
    void groupMessage(TCeSpeedButton *sender);
    void setStateRepaint(TCeButtonState s);
    TCeButtonState comingState() const;

    int m_groupIndex = 0;
    TButtonStyle m_style = bsAutoDetect;
    TCeButtonGlyph m_glyph;
    QImage m_drawBitmap;
    bool m_down = false, m_dragging = false, m_flat = false, m_mouseInControl = false, m_allowAllUp = false;
    TButtonLayout m_layout = blGlyphTop;
    int m_spacing = 1, m_margin = -1;
    bool m_transparent = false, m_markDropDown = true;
    QPointer<QMenu> m_menu;
    TCeDropDownMenuPos m_menuPosition = dmpBottom;
    bool m_grayedInactive = true, m_menuTracking = false, m_allowTimer = false;
    bool m_repeatTimer = false;
    bool m_ignoreNextPress = false;
    bool m_swallowFrameworkClick = false;   // the release already clicked
    QString m_caption;
    TCeButtonState m_state = bsUp;
};
