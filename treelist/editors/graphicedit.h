#pragma once
// The graphic editor: shows and edits a picture in a cell. It has no text
// window; the class paints the picture for cells and the live editor alike, at
// natural size (optionally centred) or fitted with its proportions kept. The
// picture changes through the clipboard, by loading from a file and by
// clearing; the commands appear in a context menu (or the floating toolbar).
// The value goes in as picture data (picturehelpers.h) and comes out as the
// picture's data without header.
#include "treelist/editors/inplaceedit.h"
#include "treelist/editors/picturehelpers.h"

#include <QImage>
#include <memory>

class QMenu;
class TuxPopupToolBar;

enum TuxGraphicEditTransparency : uint8_t { gtDefault, gtOpaque, gtTransparent };

enum TuxPopupToolBarButton : uint8_t { ptbCut, ptbCopy, ptbPaste, ptbDelete, ptbLoad, ptbSave, ptbCustom };
using TuxPopupToolBarButtons = uint8_t;  // one bit per button
constexpr TuxPopupToolBarButtons ptbStandardButtons = 0x3F;
enum TuxPopupToolBarAlignment : uint8_t { ptaLeft, ptaRight, ptaTop, ptaBottom };

// The toolbar settings a graphic column publishes.
struct TuxPopupToolBarWindow
{
    TuxPopupToolBarAlignment Alignment = ptaBottom;
    TuxPopupToolBarButtons Buttons = ptbStandardButtons;
    QString CustomButtonCaption;
    QImage CustomButtonGlyph;
    bool IsPopupMenu = true;
    bool ShowCaptions = true;
    bool Visible = true;
};

class TuxGraphicEditViewData : public TuxEditViewData
{
public:
    bool Center = true;
    bool Shadow = false;       // the selection tint
    const TuxPicture *Picture = nullptr;
    bool QuickDraw = false;
    TColor ShadowColor = clHighlight;
    bool Stretch = false;
};

// Where a picture of w x h goes inside the content area.
TRect GraphicTargetRect(const TRect &content, int width, int height, bool stretch, bool center);

class TuxInplaceGraphicEditClass : public TuxInplaceEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceGraphicEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    void CalcViewInfo(const TuxEditViewData &viewData, bool autoSize, TuxEditViewInfo &viewInfo) const override;
    void GetButtonsRect(const TuxEditViewData &viewData, TRect &rect) const override;
    bool DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &viewData) const override;
};

class TuxInplaceGraphicEdit : public TuxInplaceEdit
{
public:
    TuxInplaceGraphicEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceGraphicEdit() override;
    static const TuxInplaceEditClass &ClassType();

    // ---- commands ----
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearPicture();
    void LoadFromFile();
    void SaveToFile();
    virtual void DoCustomClick();
    virtual void DoAssignPicture(TuxPicture &picture);
    // Runs a command by number: 0 Cut, 1 Copy, 2 Paste, 3 Clear, 4 Load, 5 Save, 6 Custom.
    void RunCommand(int command);
    // Whether a command can run now (the menu's and toolbar's states).
    bool CommandEnabled(int command);
    void UpdatePopupToolBar();
    // Shows the floating toolbar (not in menu mode) beside the editor.
    void ShowPopupToolBar();
    QMenu *ContextMenu() const { return m_menu; }
    TuxPopupToolBar *ToolBar() const { return m_toolBar; }
    // Opens the context menu at a client point ((-1, -1): at the editor).
    bool ShowContextMenu(const TPoint &clientPoint);

    // ---- properties ----
    TuxPicture &Picture() { return m_picture; }
    bool Center() const { return m_center; }
    void SetCenter(bool value);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value);
    bool QuickDraw() const { return m_quickDraw; }
    void SetQuickDraw(bool value) { m_quickDraw = value; }
    TuxGraphicEditTransparency GraphicTransparency() const { return m_transparency; }
    void SetGraphicTransparency(TuxGraphicEditTransparency value);
    QString CustomFilter() const { return m_customFilter; }
    void SetCustomFilter(const QString &value) { m_customFilter = value; }
    bool DblClickActivate() const { return m_dblClickActivate; }
    void SetDblClickActivate(bool value) { m_dblClickActivate = value; }
    TuxPopupToolBarWindow &PopupToolBar() { return m_toolBarSettings; }
    // The pictures are of the owner's own graphic class (OnGetGraphicClass).
    bool CustomGraphic() const { return m_customGraphic; }
    void SetCustomGraphic(bool value);
    // The toolbar shows again where the user put it; off forgets that place.
    bool PopupToolbarPosStored() const { return m_posStored; }
    void SetPopupToolbarPosStored(bool value);
    // Where the user put the toolbar ((-10000, -10000): nowhere yet), kept by
    // the owner column from one editor to the next.
    QPoint StoredToolBarPos() const { return m_storedToolBarPos; }
    void SetStoredToolBarPos(const QPoint &pos) { m_storedToolBarPos = pos; }
    // The class that reads the picture data (OnGetGraphicClass; none by default).
    virtual TuxGraphicClass GetGraphicClass();

    void SetEditValue(const Variant &value) override;
    void GetEditValue(Variant &value) override;
    void GetDisplayValue(Variant &value, bool forPaint) override;
    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    void FocusChanged() override;
    QWidget *FocusLost(QWidget *newFocus) override;

    std::function<void(TObject *Sender, TuxPicture &Picture)> OnAssignPicture;
    TNotifyEvent OnCustomClick;
    std::function<void(TObject *Sender, TuxGraphicClass &GraphicClass)> OnGetGraphicClass;
    // Told when the user has put the toolbar at a new place.
    std::function<void(const QPoint &Pos)> OnToolBarPosStored;

protected:
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    unsigned GetDlgCode() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void pictureChanged();
    // Takes the toolbar's place as the stored one when the user moved it.
    void noteToolBarMoved();

    bool m_center = true;
    QString m_customFilter;
    bool m_dblClickActivate = true;
    TuxGraphicEditTransparency m_transparency = gtDefault;
    bool m_loading = false;
    TuxPicture m_picture;
    TuxPicture m_displayPicture;
    bool m_quickDraw = false;
    bool m_stretch = false;
    TuxPopupToolBarWindow m_toolBarSettings;
    QMenu *m_menu = nullptr;
    TuxPopupToolBar *m_toolBar = nullptr;
    QPoint m_lastToolBarPos = QPoint(-10000, -10000);
    QPoint m_storedToolBarPos = QPoint(-10000, -10000);
    bool m_customGraphic = false;
    bool m_posStored = true;
};
