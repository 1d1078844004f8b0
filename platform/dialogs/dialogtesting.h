#pragma once
// Test doubles for the dialog hook, the error sink and the beep: each installs
// itself for its lifetime and restores the previous handler afterwards.
//
//   DialogAnswerer dialogs({mrYes, mrCancel});   // answers in order
//   ... code that asks ...
//   EXPECT_EQ(dialogs.requests().at(0).text, "...");
//
// A question beyond the prepared answers is recorded and answered with
// mrCancel (or the answer set by setFallback), and counts as unexpected.
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/errorsink.h"
#include <QList>
#include <QString>
#include <deque>
#include <functional>

class DialogAnswerer
{
public:
    explicit DialogAnswerer(std::initializer_list<int> answers = {});
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;

    void answer(int result) { m_answers.push_back(result); }
    // Answers with a function of the request (e.g. fills a modal form).
    void answerWith(std::function<int(const DialogRequest &)> f) { m_functions.push_back(std::move(f)); }
    void setFallback(int result) { m_fallback = result; }

    const QList<DialogRequest> &requests() const { return m_requests; }
    QStringList texts() const;
    int unexpected() const { return m_unexpected; }
    int beeps() const { return m_beeps; }
    const QList<int> &helpTopics() const { return m_help; }

private:
    int handle(const DialogRequest &r);

    std::deque<int> m_answers;
    std::deque<std::function<int(const DialogRequest &)>> m_functions;
    QList<DialogRequest> m_requests;
    QList<int> m_help;
    int m_fallback = 2;   // mrCancel
    int m_unexpected = 0;
    int m_beeps = 0;
    DialogHandler m_previous;
    HelpHandler m_previousHelp;
    BeepHandler m_previousBeep;
};

class ErrorRecorder
{
public:
    struct Entry { QString message; int helpContext; };
    ErrorRecorder();
    ~ErrorRecorder();
    ErrorRecorder(const ErrorRecorder &) = delete;
    ErrorRecorder &operator=(const ErrorRecorder &) = delete;

    const QList<Entry> &entries() const { return m_entries; }
    QStringList messages() const;
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
    ErrorSink m_previous;
};
