#pragma once
// Collecting error messages instead of showing them one by one.
#include <QStringList>

// While one lives (on the main thread), error messages (message dialogs and
// boxes of type mtError) are collected instead of shown, so that a step made
// of several parts can tell in one message what went wrong; every other
// dialog is shown (or handed to the handler) as always. Collectors nest: the
// innermost one collects.
class TErrorMessageCollector
{
public:
    TErrorMessageCollector();
    ~TErrorMessageCollector();
    TErrorMessageCollector(const TErrorMessageCollector &) = delete;
    TErrorMessageCollector &operator=(const TErrorMessageCollector &) = delete;
    const QStringList &Messages() const { return m_messages; }

private:
    friend struct TErrorMessageCollectorAccess;
    TErrorMessageCollector *m_outer;
    QStringList m_messages;
};
