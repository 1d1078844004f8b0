#pragma once
// Errors of the database engine layer. An EDBEngineError carries the engine's
// list of (code, message) entries; the first entry is the main one.
#include "platform/runtime/exception.h"
#include <QDeadlineTimer>
#include <QList>

// Engine error codes the program tests for.
enum : int {
    DBIERR_KEYVIOL = 9729,        // key violation (unique or primary key)
    DBIERR_NOSUCHTABLE = 10024,   // table does not exist
    DBIERR_INVALIDDIR = 10018,    // folder does not exist
    DBIERR_NETFILELOCKED = 11265, // net file locked / in use
    DBIERR_NETFILEVERSION = 11270,// net file version or access problem
    DBIERR_LOCKED = 10241,        // record or table locked by another user
    DBIERR_RECCHANGED = 8708,     // record changed by another user
    DBIERR_GENERAL = 13059,       // general SQL error
};

struct TDBError
{
    int ErrorCode = 0;
    QString Message;
};

class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

class EDBEngineError : public EDatabaseError
{
public:
    EDBEngineError(int code, const QString &message)
        : EDatabaseError(message), m_errors{TDBError{code, message}} {}
    EDBEngineError(QList<TDBError> errors)
        : EDatabaseError(errors.isEmpty() ? QString() : errors.first().Message), m_errors(std::move(errors)) {}
    int ErrorCount() const { return int(m_errors.size()); }
    const TDBError &Errors(int i) const { return m_errors.at(i); }
    int firstCode() const { return m_errors.isEmpty() ? 0 : m_errors.first().ErrorCode; }

private:
    QList<TDBError> m_errors;
};

// Runs step again while another connection holds what it writes (DBIERR_LOCKED),
// for at most patienceMs, with short pauses between: a lock held longer than a
// statement's own wait (another program's long commit, this program's index
// thread on a busy machine) is waited out before the error is the user's.
void LockRetryPause(int attempt);   // 20 ms, growing to 220 ms

template <class Step>
auto RetryWhileLocked(int patienceMs, Step &&step) -> decltype(step())
{
    const QDeadlineTimer patience(patienceMs);
    for (int attempt = 0;; ++attempt) {
        try {
            return step();
        } catch (const EDBEngineError &e) {
            if (e.firstCode() != DBIERR_LOCKED || patience.hasExpired())
                throw;
            LockRetryPause(attempt);
        }
    }
}

