#include "documents/macroerrors.h"
#include "foundation/globals.h"

#if __has_include("foundation/qvfileutil.h")
void ShowMacroError(const QString &message, int helpContext)
{
    ShowErrorMessage(message, helpContext);
}
#else
// Until the shared error box is on main: the same log line and box.
#include "foundation/config.h"
#include "platform/dialogs/msgdlg.h"
void ShowMacroError(const QString &message, int helpContext)
{
    try {
        WriteErrorLog(message);
    } catch (...) {
    }
    QString text = message;
    if (!AdminCfg.ErrorMessage.isEmpty())
        text += u'\n' + AdminCfg.ErrorMessage;
    MessageDlg(text, mtError, helpContext ? TMsgDlgButtons{mbOK, mbHelp} : TMsgDlgButtons{mbOK}, helpContext);
}
#endif
