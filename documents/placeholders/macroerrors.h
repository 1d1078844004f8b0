#pragma once
// How the expander reports: the error dialog that also writes the error log.
#include <QString>

void ShowMacroError(const QString &message, int helpContext);
