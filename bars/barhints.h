#pragma once
// Item hints: when the mouse rests on an item of a bar that is not in menu
// mode, its short hint (with the shortcut when asked) shows after one second
// and goes after ten; moving on within 0.4 seconds shows the next at once.
// One hint window serves every manager.
#include "platform/widgets/control.h"

class TuxBarManager;

class TuxBarHintWindow : public TCustomControl
{
public:
    TuxBarHintWindow();
    // Shows the text word-wrapped at a screen point inside its work area.
    virtual void ActivateHint(const TPoint &point, const QString &text, TuxBarManager *manager);
    const QString &Text() const { return m_text; }

protected:
    void Paint() override;

private:
    QString m_text;
};

// The process-wide hint window (nullptr before the first request).
TuxBarHintWindow *BarHintWindow();
// The hint state ends with the last manager.
void FreeBarHints();
// A manager goes: its pending hint goes with it.
void ForgetHintManager(TuxBarManager *manager);
