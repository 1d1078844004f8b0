#include "mainwindow/common/appexception.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"

#include <exception>

namespace {

void standardHandler(const QString &message)
{
    writeErrorLogQuietly(message);
    MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0);
}

} // namespace

std::function<void(const QString &message)> ApplicationExceptionHandler = standardHandler;

bool DeliverGuarded(const std::function<bool()> &deliver)
{
    QString message;
    try {
        return deliver();
    } catch (const Exception &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    }
    if (ApplicationExceptionHandler)
        ApplicationExceptionHandler(message);
    else
        standardHandler(message);
    return false;
}

void SetApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quarvo"));
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(QStringLiteral(""));
}

bool TQvApplication::notify(QObject *receiver, QEvent *event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
