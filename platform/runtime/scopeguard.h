#pragma once
// Cleanup for the length of a scope, instead of a catch block that cleans up
// and rethrows:
//
//     const auto restore = onScopeExit([&] { m_updating = false; });    // always
//     const auto undo = onScopeFailure([&] { Cancel(); });              // only when an exception leaves
//
// A cleanup that fails while an exception is leaving the scope is dropped, so
// the first error is the one reported.
#include <exception>
#include <utility>

template <class F>
class ScopeGuard
{
public:
    ScopeGuard(F f, bool onFailureOnly) : m_f(std::move(f)), m_onFailureOnly(onFailureOnly) {}
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;
    ~ScopeGuard() noexcept(false)
    {
        const bool failing = std::uncaught_exceptions() > m_exceptions;
        if (m_dismissed || (m_onFailureOnly && !failing))
            return;
        if (!failing) {
            m_f();
            return;
        }
        try {
            m_f();
        } catch (...) {
            // the exception on its way out is the one to report
        }
    }
    void dismiss() { m_dismissed = true; }

private:
    F m_f;
    bool m_onFailureOnly;
    bool m_dismissed = false;
    int m_exceptions = std::uncaught_exceptions();
};

template <class F>
[[nodiscard]] ScopeGuard<F> onScopeExit(F f)
{
    return ScopeGuard<F>(std::move(f), false);
}

template <class F>
[[nodiscard]] ScopeGuard<F> onScopeFailure(F f)
{
    return ScopeGuard<F>(std::move(f), true);
}
