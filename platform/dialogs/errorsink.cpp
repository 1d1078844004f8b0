#include "platform/dialogs/errorsink.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"

namespace {

ErrorSink &sink()
{
    static ErrorSink s;
    return s;
}

} // namespace

ErrorSink SetErrorSink(ErrorSink s)
{
    return std::exchange(sink(), std::move(s));
}

void ReportError(const QString &message, int helpContext)
{
    if (sink()) {
        sink()(message, helpContext);
        return;
    }
    MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, helpContext);
}

void HandleException(const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    if (const auto *ex = dynamic_cast<const Exception *>(&e)) {
        ReportError(ex->message(), ex->helpContext());
        return;
    }
    ReportError(QString::fromLocal8Bit(e.what()));
}

void HandleCurrentException()
{
    try {
        throw;
    } catch (const std::exception &e) {
        HandleException(e);
    } catch (...) {
        ReportError(QStringLiteral("Unbekannter Fehler"));
    }
}

bool Guarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
