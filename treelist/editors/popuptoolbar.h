#pragma once
// The floating tool window of the picture commands: Cut, Copy, Paste, Delete,
// Load, Save and a custom command as flat buttons with glyphs and, beside a
// left or right edge, captions. It floats above the form without taking the
// activation, follows the clipboard (Paste is enabled as soon as a picture is
// on it) and stays hidden after the user closed it until the editor shows it
// explicitly again.
#include "platform/widgets/control.h"
#include "treelist/editors/graphicedit.h"

#include <array>

class TuxPopupToolBar : public TCustomControl
{
public:
    explicit TuxPopupToolBar(QWidget *owner);
    ~TuxPopupToolBar() override;

    void SetCustomCaption(const QString &text);
    void SetCustomGlyph(const QImage &glyph);
    TuxPopupToolBarAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TuxPopupToolBarAlignment value);
    TuxPopupToolBarButtons Buttons() const { return m_buttons; }
    void SetButtons(TuxPopupToolBarButtons value);
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool value);
    void SetShowAllowed(bool value) { m_showAllowed = value; }
    void SetPictureEmpty(bool value) { m_pictureEmpty = value; UpdateButtonStates(); }
    void SetReadOnly(bool value) { m_readOnly = value; UpdateButtonStates(); }
    bool ClosedByUser() const { return m_closedByUser; }
    void SetClosedByUser(bool value) { m_closedByUser = value; }

    // Lays the buttons out and sizes the window to them.
    void Layout();
    void UpdateButtonStates();
    bool ButtonEnabled(int index) const { return m_enabled.at(size_t(index)); }
    bool ButtonShown(int index) const { return m_buttons & (1u << index); }
    QString ButtonCaption(int index) const { return m_captions.at(size_t(index)); }
    TRect ButtonRect(int index) const { return m_rects.at(size_t(index)); }
    void ShowToolBar();
    void HideToolBar();
    // Places the toolbar beside an editor whose top-left screen corner is p.
    void PlaceNearEditor(const TPoint &p, const TSize &editorSize);

    std::function<void(TObject *Sender, int Button)> OnClick;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void closeEvent(QCloseEvent *e) override;

private:
    int buttonAt(const TPoint &p) const;

    std::array<QString, 7> m_captions;
    std::array<TRect, 7> m_rects;
    std::array<bool, 7> m_enabled{};
    QImage m_customGlyph;
    QString m_customCaption;
    TuxPopupToolBarAlignment m_alignment = ptaRight;
    TuxPopupToolBarButtons m_buttons = ptbStandardButtons;
    bool m_showCaptions = true;
    bool m_showAllowed = true;
    bool m_closedByUser = false;
    bool m_pictureEmpty = true;
    bool m_readOnly = false;
    int m_hot = -1;
    int m_pressed = -1;
    QMetaObject::Connection m_clipboardLink;
};
