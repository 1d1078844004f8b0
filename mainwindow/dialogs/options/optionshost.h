#pragma once
// What the options dialog asks of the main window: TOptionsHost, implemented
// by the window and installed while it lives (TOptionsHostScope). Without one
// the dialog stores and writes its settings only: the window follows nothing,
// the administrator page stays closed to a user who is not administrator and
// the list of lockable commands is empty.
#include "platform/runtime/hostscope.h"
#include <QList>
#include <QPair>
#include <QString>

class TOptionsHost
{
public:
    virtual ~TOptionsHost() = default;
    // After storing: grid options, the administrator's locks, the navigator's first entry.
    virtual void ApplyOptionsToWindow() = 0;
    // Writes the registry settings with the window's state.
    virtual void SaveWindowSettings() = 0;
    // The administrator login command (asks, or offers to leave the mode).
    virtual void AdminLogin() = 0;
    // The window's locks follow the administrator mode.
    virtual void ApplyAdminSecure() = 0;
    // The window's commands as "Kategorie.Caption" (ampersands removed) with the action's name.
    virtual QList<QPair<QString, QString>> ListActions() = 0;
};
using TOptionsHostScope = THostScope<TOptionsHost>;
