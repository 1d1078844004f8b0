#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QDialog>

namespace {

DialogHandler &dialogHandler()
{
    static DialogHandler h;
    return h;
}

HelpHandler &helpHandler()
{
    static HelpHandler h;
    return h;
}

BeepHandler &beepHandler()
{
    static BeepHandler h;
    return h;
}

} // namespace

DialogHandler SetDialogHandler(DialogHandler handler)
{
    return std::exchange(dialogHandler(), std::move(handler));
}

bool HasDialogHandler()
{
    return bool(dialogHandler());
}

int dialogs_detail::dispatch(const DialogRequest &request, const std::function<int()> &show)
{
    if (dialogHandler())
        return dialogHandler()(request);
    return show();
}

int ShowModal(QDialog &dialog)
{
    DialogRequest r;
    r.kind = DialogKind::Modal;
    r.caption = dialog.windowTitle();
    r.dialog = &dialog;
    const int result = dialogs_detail::dispatch(r, [&] { return dialog.exec(); });
    dialog.setResult(result);
    return result;
}

HelpHandler SetHelpHandler(HelpHandler handler)
{
    return std::exchange(helpHandler(), std::move(handler));
}

void ShowHelpContext(int helpContext)
{
    if (helpHandler())
        helpHandler()(helpContext);
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    return std::exchange(beepHandler(), std::move(handler));
}

void Beep()
{
    if (beepHandler())
        beepHandler()();
    else if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

QString ApplicationTitle()
{
    const QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Quarvo") : t;
}
