#pragma once
// Every modal dialog and message box of the program goes through this hook.
// In the program the dialog is shown; tests install a handler that answers
// with the button to press (the modal result) and records what was asked.
#include "platform/dialogs/msgdlgtypes.h"
#include <QString>
#include <functional>

class QDialog;

enum class DialogKind { MessageDialog, MessageBox, Modal };

struct DialogRequest
{
    DialogKind kind = DialogKind::MessageDialog;
    QString caption;
    QString text;
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons;          // message dialogs and boxes
    int defaultResult = mrNone;      // the result Enter would give
    int helpContext = 0;
    QDialog *dialog = nullptr;       // modal forms: the form itself, to be filled by a test
};

using DialogHandler = std::function<int(const DialogRequest &)>;

// Installs a handler (an empty one restores the real dialogs); returns the previous.
DialogHandler SetDialogHandler(DialogHandler handler);
bool HasDialogHandler();

// Work that must not wait for the user, such as a write transaction that
// other programs wait for, is ended before the next dialog is shown: end runs
// once, right before it (also when a handler answers). The returned ticket
// forgets it again when the work ended by itself.
int CallBeforeNextDialog(std::function<void()> end);
void ForgetBeforeNextDialog(int ticket);

// Shows a modal form (QDialog::exec) or hands it to the handler; the result
// is stored in the form and returned.
int ShowModal(QDialog &dialog);

// Help topics by context number; the handler is installed by the help viewer.
using HelpHandler = std::function<void(int helpContext)>;
HelpHandler SetHelpHandler(HelpHandler handler);
void ShowHelpContext(int helpContext);
// Whether a help viewer is installed (without one ShowHelpContext shows nothing).
bool HelpAvailable();

// The short system sound; recorded by tests through this hook.
using BeepHandler = std::function<void()>;
BeepHandler SetBeepHandler(BeepHandler handler);
void Beep();

// The application title used as caption of message boxes ("Quarvo" unless set).
QString ApplicationTitle();

namespace dialogs_detail {
int dispatch(const DialogRequest &request, const std::function<int()> &show);
}
