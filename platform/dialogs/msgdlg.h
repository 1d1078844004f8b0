#pragma once
// The classic message dialogs: centred, with the icon of their type, German
// captions and buttons in the order Yes, No, OK, Cancel, Abort, Retry, Ignore,
// All, NoToAll, YesToAll, Help. A Help button opens the help topic and leaves
// the dialog open. All of them go through the dialog hook.
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlgtypes.h"
#include <QString>

int MessageDlg(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// As MessageDlg, with the dialog's top-left corner at x, y (negative: centred).
int MessageDlgPos(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x, int y);
// An OK box captioned with the application title.
void ShowMessage(const QString &message);
// The message box of the application object: MB_ flags in, ID answer out.
int ApplicationMessageBox(const QString &text, const QString &caption, int flags);

// The German caption of a dialog type ("Warnung", "Fehler", ...).
QString MsgDlgCaption(TMsgDlgType type);
