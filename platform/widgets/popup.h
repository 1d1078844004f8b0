#pragma once
// TPopupWindow: a frameless window for drop-downs, calendars, hints and
// calculators that never takes the focus: the control that opened it keeps the
// keyboard and its window stays active. A mouse press anywhere outside the popup
// (and outside the widgets named by AddCloseExclusion) closes it, as does the
// application losing activation.
#include "platform/widgets/control.h"
#include <QPointer>
#include <vector>

using TCloseUpEvent = std::function<void(TObject *Sender, bool OutsideClick)>;

class TPopupWindow : public TCustomControl
{
public:
    // owner: the control that opens the popup; the popup floats over its window.
    explicit TPopupWindow(QWidget *owner);
    ~TPopupWindow() override;

    // Shows the popup with its top-left corner at a screen point, without activating it.
    void Popup(const TPoint &screenPos);
    void Popup(const TPoint &screenPos, int width, int height);
    // Hides the popup; fires CloseUp / OnCloseUp when it was shown.
    void ClosePopup() { closeUp(false); }
    bool IsPopupVisible() const { return m_shown; }
    // A press on this widget does not count as outside (the owner's drop-down button).
    void AddCloseExclusion(QWidget *w) { m_exclusions.push_back(w); }
    QWidget *Owner() const { return m_owner; }

    TCloseUpEvent OnCloseUp;

protected:
    virtual void CloseUp(bool outsideClick);
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool event(QEvent *e) override;

private:
    void closeUp(bool outside);
    bool isInside(const QPoint &globalPos) const;

    QPointer<QWidget> m_owner;
    std::vector<QPointer<QWidget>> m_exclusions;
    bool m_shown = false;
};
