#pragma once
// The placeholder functions that need the program's data module beyond its
// datasets ({CopyDocFile:...}, {AddDoc}, {AddToDo:...}) and the data
// module's part in macro files and API commands. Installed once; the main
// window sets its own hooks (record editor, menus) besides.
#include <functional>

class TDModul;

// dm: the data module the functions work on (the program's DModul when none is given).
void InstallDocumentMacroFunctions(TDModul *dm = nullptr);

// The record editor for a new document row (true when closed with OK); set by
// the main window. Unset: {AddDoc} reports that it is not available.
extern std::function<bool()> EditNewDocumentHook;
