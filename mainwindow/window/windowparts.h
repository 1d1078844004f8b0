#pragma once
// The parts of the main window, made with it (each keeps the window and the
// data module) and freed in the reverse order before the window's widgets go.
// Each part owns its members and registers its commands' handlers.
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/cadscanpart.h"
#include "mainwindow/window/commandspart.h"
#include "mainwindow/window/databasetoolspart.h"
#include "mainwindow/window/docgridpart.h"
#include "mainwindow/window/documentspart.h"
#include "mainwindow/window/dropimportpart.h"
#include "mainwindow/window/editpart.h"
#include "mainwindow/window/fileexchangepart.h"
#include "mainwindow/window/foldertakeover.h"
#include "mainwindow/window/layoutpart.h"
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/window/recordspart.h"
#include "mainwindow/window/searchpart.h"
#include "mainwindow/window/sendingpart.h"
#include "mainwindow/window/statuspart.h"
#include "mainwindow/window/webcapture.h"

struct TWindowParts
{
    explicit TWindowParts(TFormMain &window)
        : Window(window), FolderTakeOver(window), Admin(window), DatabaseTools(window), Sending(window),
          FileExchange(window), CadScan(window), DropImport(window), Edit(window), Layout(window), Navigator(window),
          WebCapture(window), Status(window), Search(window), DocGrid(window), Records(window), Documents(window),
          Commands(window)
    {
    }

    TFormMain &Window;   // the window's own commands (opening and closing databases)
    TFolderTakeOver FolderTakeOver;
    TAdminPart Admin;
    TDatabaseToolsPart DatabaseTools;
    TSendingPart Sending;
    TFileExchangePart FileExchange;
    TCadScanPart CadScan;
    TDropImportPart DropImport;
    TEditPart Edit;
    TLayoutPart Layout;
    TNavigatorPart Navigator;
    TWebCapturePart WebCapture;
    TStatusPart Status;
    TSearchPart Search;
    TDocGridPart DocGrid;
    TRecordsPart Records;
    TDocumentsPart Documents;
    // Freed first: the bars and menus go before the parts whose commands they show.
    TCommandsPart Commands;
};
