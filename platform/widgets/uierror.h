#pragma once
// No exception escapes into Qt: every event handler of our controls runs inside
// GuardedCall, which hands the program's errors to the UI error sink. EAbort is
// silent.
#include <QString>
#include <functional>
#include <utility>

// Hands the exception being handled (call it inside a catch block) to the sink.
void ReportCurrentUiException() noexcept;

template <class F>
void GuardedCall(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        ReportCurrentUiException();
    }
}
