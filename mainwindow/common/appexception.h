#pragma once
// The program's application object: an error that escapes the handler of an
// event (a click, a key, a timer) would end the program; here it goes to the
// application's exception handler instead (the main window's while it lives:
// Error.log and a message), and the program goes on.
#include "platform/runtime/hostscope.h"
#include <QApplication>
#include <functional>

class TQvApplication : public QApplication
{
public:
    TQvApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program's names: "Quarvo" for settings and message boxes, and an empty
// display name, so that the platform adds nothing to the window titles (the
// main window's title names the product already).
void SetApplicationNames();

// Runs deliver; an error it raises goes to the exception handler (false then).
bool DeliverGuarded(const std::function<bool()> &deliver);

// The handler of errors that reach the event loop, which the main window
// implements and installs while it lives (TAppExceptionHostScope).
class TAppExceptionHost
{
public:
    virtual ~TAppExceptionHost() = default;
    virtual void AppException(const QString &message) = 0;
};
using TAppExceptionHostScope = THostScope<TAppExceptionHost>;

// An error that reached the event loop or a dialog's command: to the host
// installed, else to Error.log, then to the standard error box.
void HandleApplicationException(const QString &message);
