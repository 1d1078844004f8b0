#pragma once
// The placeholder functions that need the program's data module beyond its
// datasets ({CopyDocFile:...}, {AddDoc}, {AddToDo:...}). Installed once;
// {AddDoc} shows the record editor the main window installed in the data module.

class TDModul;

// dm: the data module the functions work on (the program's DModul when none is given).
void InstallDocumentMacroFunctions(TDModul *dm = nullptr);
