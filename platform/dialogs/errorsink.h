#pragma once
// The one place every caught program error goes. In the program the default
// sink shows a German error box (through the dialog hook); tests install a
// recorder. Event handlers that Qt calls wrap their work in Guarded so no
// exception escapes into Qt. The silent abort (EAbort) is never reported.
#include <QString>
#include <exception>
#include <functional>

using ErrorSink = std::function<void(const QString &message, int helpContext)>;

// Installs a sink (an empty one restores the error box); returns the previous.
ErrorSink SetErrorSink(ErrorSink sink);

void ReportError(const QString &message, int helpContext = 0);
// Hands an exception to the sink: the program's errors with their message and
// help context, other standard exceptions with their text, EAbort not at all.
void HandleException(const std::exception &e);
// For use inside catch (...): reports the exception being handled.
void HandleCurrentException();

// Runs work and hands any exception to the sink; true when nothing was thrown.
bool Guarded(const std::function<void()> &work);
