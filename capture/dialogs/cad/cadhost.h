#pragma once
// What the CAD dialogs ask of the main window: TCadHost, implemented by the
// window and installed while it lives (TCadHostScope). Without one a set-up
// shows no menu and the take-over of route files leaves the window as it is.
#include "platform/runtime/hostscope.h"
#include <QString>

class TCadHost
{
public:
    virtual ~TCadHost() = default;
    // Shows a CAD menu ("MainMenuAutoCAD", "MainMenuMegaCAD") on the main
    // menu bar once its CAD is set up.
    virtual void ShowCadMenu(const QString &menu) = 0;

    // The take-over of route files: the grid options after [DataBase]
    // "LoadAllRecords" was turned off; the main grid off its data source
    // once all files are taken, and back; the table caption; the options
    // dialog on its page "FullTextIndex" at the end.
    virtual void UpdateGridOptions() = 0;
    virtual void AttachGrid(bool attached) = 0;
    virtual void SetTableCaption(const QString &text) = 0;
    virtual void ShowFullTextOptions() = 0;
};
using TCadHostScope = THostScope<TCadHost>;
