#include "documents/placeholders/macroerrors.h"
#include "foundation/base/globals.h"

void ShowMacroError(const QString &message, int helpContext)
{
    ShowErrorMessage(message, helpContext);
}
