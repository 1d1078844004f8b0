#pragma once
// The drop-down window of the blob editor. It edits a copy of a memo text (a
// multi-line text window) or of a picture (painted by the popup). A bar with OK
// and Cancel (Close alone when read-only) and a size grip at the corner away
// from the editor sit in its non-client area; the user resizes the popup at the
// grip. A modified copy goes back to the editor when OK is pressed, or whenever
// the popup closes with AlwaysSaveText. The popup never takes the focus: the
// editor hands it the keys.
#include "treelist/editors/graphicedit.h"
#include "treelist/editors/picturehelpers.h"
#include "treelist/editors/popupcontrol.h"
#include "treelist/editors/textedit.h"

class TTextBox;
class QKeyEvent;
class QMenu;

enum TuxBlobPopupButton : int { bpbOK = 0, bpbCancel = 1, bpbClose = 2 };
enum TuxBlobPopupKind : uint8_t { bpkMemo = 0, bpkPicture = 1 };

class TCustomuxBlobPopup : public TuxInplacePopupControl
{
public:
    explicit TCustomuxBlobPopup(TuxInplaceEdit *editor);
    ~TCustomuxBlobPopup() override;

    // ---- settings ----
    TuxBlobPopupKind Kind() const { return m_kind; }
    void SetKind(TuxBlobPopupKind kind);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool Sizeable() const { return m_sizeable; }
    void SetSizeable(bool value) { m_sizeable = value; InvalidateNC(); }
    bool AlwaysSaveText() const { return m_alwaysSaveText; }
    void SetAlwaysSaveText(bool value) { m_alwaysSaveText = value; }
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase value);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int value);
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool value) { m_wantReturns = value; }
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool value) { m_wantTabs = value; }
    bool PictureAutoSize() const { return m_pictureAutoSize; }
    void SetPictureAutoSize(bool value) { m_pictureAutoSize = value; Invalidate(); }
    TuxGraphicEditTransparency PictureTransparency() const { return m_transparency; }
    void SetPictureTransparency(TuxGraphicEditTransparency value) { m_transparency = value; Invalidate(); }

    // ---- content ----
    QString Text() const;
    void SetText(const QString &text);
    QString SavedText() const { return m_savedText; }
    TuxPicture &Picture() { return m_picture; }
    bool Modified() const;
    void SetModified(bool value);
    bool Accepted() const { return m_accepted; }
    void SetAccepted(bool value) { m_accepted = value; }
    TTextBox *Memo() const { return m_memo; }
    // The picture's scroll position (picture mode without auto size).
    TPoint ScrollPos() const { return TPoint(m_hPos, m_vPos); }

    // ---- bar ----
    // The shown buttons in their order from the right: Close, Cancel, OK.
    std::vector<int> ShownButtons() const;
    int BarHeight() const;
    int FrameWidth() const;
    int GripCorner() const { return m_gripCorner; }
    // The rectangle of a bar button in widget coordinates (empty when not shown).
    TRect ButtonRect(int button) const;
    TSize MinimumSize() const;

    // ---- operations ----
    // Places and sizes the popup below the editor at p (screen), w x h wanted.
    void SetPopupBounds(const TPoint &p, int width, int height);
    virtual void CloseWithButton(int button);
    virtual void DoAccept();
    virtual void DoSizeChanged();
    void ClosePopup() override;
    void ShowPopup(const TPoint &screenPos) override;
    // A key the editor received while the popup is open.
    void ForwardKey(QKeyEvent *e);

    // The context menu, refilled for the current state; (-1, -1) opens it at
    // the popup's top-left. False when the popup shows none.
    bool ShowContextMenu(const TPoint &clientPoint);
    QMenu *ContextMenu() const { return m_menu; }
    void UpdateContextMenu();
    bool ShowExPopupItems() const { return m_showExItems; }
    void SetShowExPopupItems(bool value) { m_showExItems = value; }
    bool ShowPicturePopup() const { return m_showPictureMenu; }
    void SetShowPicturePopup(bool value) { m_showPictureMenu = value; }

    // Picture commands.
    void CopyPicture();
    void CutPicture();
    void PastePicture();
    void DeletePicture();
    void LoadPicture();
    void SavePicture();

    std::function<void()> OnAccept;
    std::function<void(int width, int height)> OnSizeChanged;
    std::function<void()> OnModifiedChanged;

protected:
    void Paint() override;
    void NCPaint(TCanvas &canvas) override;
    int NCHitTest(const TPoint &widgetPt) override;
    void NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &widgetPt) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void Resize() override;
    void WMHScroll(int code, int pos) override;
    void WMVScroll(int code, int pos) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void updateLayout();
    void modifiedChanged();
    void applyCharCase();
    void updateScrollBars();
    void scrollTo(int bar, int pos);
    bool handleKey(Word key, TShiftState shift);

    TuxBlobPopupKind m_kind = bpkMemo;
    bool m_readOnly = false;
    bool m_sizeable = true;
    bool m_alwaysSaveText = true;
    TEditCharCase m_charCase = ecNormal;
    int m_maxLength = 0;
    bool m_wantReturns = true;
    bool m_wantTabs = true;
    bool m_pictureAutoSize = false;
    TuxGraphicEditTransparency m_transparency = gtDefault;
    TTextBox *m_memo = nullptr;
    QString m_savedText;
    bool m_savedModified = false;
    bool m_modifiedMirror = false;
    bool m_accepted = false;
    bool m_caseGuard = false;
    TuxPicture m_picture;
    int m_gripCorner = 3;
    QMenu *m_menu = nullptr;
    int m_hPos = 0;
    int m_vPos = 0;
    bool m_showExItems = true;
    bool m_showPictureMenu = true;
    int m_pressedButton = -1;
    bool m_pressedOver = false;
    // Resizing at the grip: the hit code and the start geometry.
    int m_sizingHit = 0;
    QPoint m_sizingStart;
    QRect m_sizingGeometry;
};
