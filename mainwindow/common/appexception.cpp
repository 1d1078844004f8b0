#include "mainwindow/common/appexception.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"

#include <exception>

void HandleApplicationException(const QString &message)
{
    if (TAppExceptionHost *host = TAppExceptionHostScope::Current()) {
        host->AppException(message);
        return;
    }
    writeErrorLogQuietly(message);
    MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0);
}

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
    HandleApplicationException(message);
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
