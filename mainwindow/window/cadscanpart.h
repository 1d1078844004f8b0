#pragma once
// CAD and scanning, a part of the main window: the CAD set-up wizards, the
// menus "Auto&CAD" and "&MegaCAD", new drawings, starting the CAD programs,
// the CAD functions of the macros and the route import; the scanner's choice
// and a new document from a scanned page. The window makes it and registers
// its commands through it.
#include "mainwindow/window/commandtable.h"

#include <QString>

class TDModul;
class TFormMain;

class TCadScanPart
{
public:
    explicit TCadScanPart(TFormMain &window);
    ~TCadScanPart();
    TCadScanPart(const TCadScanPart &) = delete;
    TCadScanPart &operator=(const TCadScanPart &) = delete;

    // The menus of the CAD commands, made once the bars are there.
    void BuildCadMenus();
    // The CAD macro functions; removed before the window goes.
    void InstallServices();
    void RemoveServices();
    // The entries a CAD menu sets when it opens.
    void UpdateCadActions();

    // Starts the program of the command of the CAD type with that internal
    // name (maximized; in the program's own folder when asked); a missing type
    // or command offers the CAD set-up. The type table stays on the current type.
    void StartCadProgram(const QString &internalType, const QString &command, bool inProgramFolder);
    // "Dokumenttyp ... nicht gefunden.": Yes starts the CAD set-up of that type.
    void AskStartCadAssistant(const QString &typeName);
    // Puts a menu of the window ("MainMenuAutoCAD", "MainMenuMegaCAD") at the
    // end of the menu bar unless it is there.
    void AddMainMenuSubItem(const QString &menuName);
    // The set-up wizard of "AutoCAD" or "MegaCAD", modal.
    void RunCadSetup(const QString &cad);
    // {QvAPI:TraAusImportFiles,folder}: the route information's plots of a folder
    // as documents, the main grid following.
    void ImportRouteFiles(const QString &folder);
    // A new document of the CAD type with that internal name.
    void ActDocNewCADExecute(const QString &internalType);
    // The choice of the scanner; a new document from a scanned page.
    bool SelectScanSource();
    void ActDocNewScanExecute();
    // Opening a CAD menu brings its entries up to date.
    void ActMegaCadOpenMenuExecute();

private:
    TFormMain &m_window;
    TDModul &m_dm;
    bool m_scanSourceMissing = false;   // the last choice of the scanner ended without one
};
