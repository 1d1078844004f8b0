#pragma once
// The CAD functions of the placeholder expander, bound to the data module:
// "dxfcreateframe" and "megacreateframe" (template file), "acadgetattributes"
// (drawing file, ini file), "acadarchiveupdateattributes" (date field, ini
// file) and "traausmodifieddwg" (drawing file). The window installs them at
// start; until then the expander says they are not available.
class TDModul;

void InstallCadMacroFunctions(TDModul &dm);
// Before the data module goes: the five functions say again that they are
// not available.
void UninstallCadMacroFunctions();
