#pragma once
// What the set-up dialogs (the document types' TFormAppl, the set-up
// assistant) ask of the main window: TDocTypeSetupHost, implemented by the
// window and installed while it lives (TDocTypeSetupHostScope). Without one
// "&Assistent..." and "In&fo" are disabled, the CAD set-ups say that they are
// not available here and the assistant writes admin.ini only.
#include "platform/runtime/hostscope.h"
#include <QString>

class QWidget;

class TDocTypeSetupHost
{
public:
    virtual ~TDocTypeSetupHost() = default;
    // The setup assistant with only its program part ("&Assistent...").
    virtual void ShowSetupAssistant(QWidget *parent) = 0;
    // The set-up window of "Auto&CAD einrichten" / "&MegaCAD einrichten".
    virtual void SetupCad(QWidget *parent, const QString &cad) = 0;
    // The program's about box ("In&fo").
    virtual void ShowAboutBox(QWidget *parent) = 0;
    // The window's settings of the user written (the assistant closes).
    virtual void SaveWindowSettings() = 0;
};
using TDocTypeSetupHostScope = THostScope<TDocTypeSetupHost>;
