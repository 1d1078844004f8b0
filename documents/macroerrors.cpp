#include "documents/macroerrors.h"
#include "foundation/globals.h"

void ShowMacroError(const QString &message, int helpContext)
{
    ShowErrorMessage(message, helpContext);
}
