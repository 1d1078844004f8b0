#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/errorcollector.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QScreen>
#include <vector>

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

struct BeforeDialog
{
    int ticket;
    std::function<void()> end;
};

std::vector<BeforeDialog> &beforeDialog()
{
    static std::vector<BeforeDialog> list;
    return list;
}

int lastTicket = 0;

TErrorMessageCollector *&innermostCollector()
{
    static TErrorMessageCollector *c = nullptr;
    return c;
}

void runBeforeDialog()
{
    // Taken out first: an end function may register or forget others.
    std::vector<BeforeDialog> due;
    due.swap(beforeDialog());
    for (BeforeDialog &b : due)
        b.end();
}

} // namespace

int CallBeforeNextDialog(std::function<void()> end)
{
    beforeDialog().push_back({++lastTicket, std::move(end)});
    return lastTicket;
}

void ForgetBeforeNextDialog(int ticket)
{
    auto &list = beforeDialog();
    std::erase_if(list, [ticket](const BeforeDialog &b) { return b.ticket == ticket; });
}

DialogHandler SetDialogHandler(DialogHandler handler)
{
    return std::exchange(dialogHandler(), std::move(handler));
}

bool HasDialogHandler()
{
    return bool(dialogHandler());
}

struct TErrorMessageCollectorAccess
{
    static QStringList &messages(TErrorMessageCollector &c) { return c.m_messages; }
};

TErrorMessageCollector::TErrorMessageCollector() : m_outer(std::exchange(innermostCollector(), this)) {}

TErrorMessageCollector::~TErrorMessageCollector()
{
    innermostCollector() = m_outer;
}

int dialogs_detail::dispatch(const DialogRequest &request, const std::function<int()> &show)
{
    if (TErrorMessageCollector *collector = innermostCollector();
        collector && request.kind != DialogKind::Modal && request.type == mtError) {
        TErrorMessageCollectorAccess::messages(*collector) << request.text;
        return request.defaultResult != mrNone ? request.defaultResult : int(mrOk);
    }
    runBeforeDialog();
    if (dialogHandler())
        return dialogHandler()(request);
    return show();
}

namespace {

// A window manager shortens a title wider than the title bar ("Druck..."):
// a small form is made wide enough for its title beside the window's icon
// and buttons (never wider than the screen).
void fitTitle(QDialog &dialog)
{
    const QString title = dialog.windowTitle();
    if (title.isEmpty())
        return;
    QFont font = dialog.font();
    font.setBold(true);
    int wanted = QFontMetrics(font).horizontalAdvance(title) + 140;
    if (const QScreen *screen = dialog.screen())
        wanted = qMin(wanted, screen->availableGeometry().width());
    if (dialog.minimumWidth() < wanted)
        dialog.setMinimumWidth(wanted);
}

} // namespace

int ShowModal(QDialog &dialog)
{
    fitTitle(dialog);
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

bool HelpAvailable() { return bool(helpHandler()); }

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
