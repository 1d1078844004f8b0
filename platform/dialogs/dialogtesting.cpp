#include "platform/dialogs/dialogtesting.h"

DialogAnswerer::DialogAnswerer(std::initializer_list<int> answers) : m_answers(answers)
{
    m_previous = SetDialogHandler([this](const DialogRequest &r) { return handle(r); });
    m_previousHelp = SetHelpHandler([this](int ctx) { m_help << ctx; });
    m_previousBeep = SetBeepHandler([this] { ++m_beeps; });
}

DialogAnswerer::~DialogAnswerer()
{
    SetDialogHandler(std::move(m_previous));
    SetHelpHandler(std::move(m_previousHelp));
    SetBeepHandler(std::move(m_previousBeep));
}

int DialogAnswerer::handle(const DialogRequest &r)
{
    m_requests << r;
    if (!m_functions.empty()) {
        auto f = std::move(m_functions.front());
        m_functions.pop_front();
        return f(r);
    }
    if (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    ++m_unexpected;
    return m_fallback;
}

QStringList DialogAnswerer::texts() const
{
    QStringList out;
    for (const DialogRequest &r : m_requests)
        out << r.text;
    return out;
}

ErrorRecorder::ErrorRecorder()
{
    m_previous = SetErrorSink([this](const QString &m, int ctx) { m_entries << Entry{m, ctx}; });
}

ErrorRecorder::~ErrorRecorder()
{
    SetErrorSink(std::move(m_previous));
}

QStringList ErrorRecorder::messages() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.message;
    return out;
}
