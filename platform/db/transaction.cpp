#include "platform/db/transaction.h"
#include "platform/runtime/scopeguard.h"

TTransactionScope::TTransactionScope(TDatabase &db, bool immediate) : m_db(db)
{
    if (!m_db.InTransaction()) {
        m_db.StartTransaction(immediate);
        m_owned = true;
    }
}

TTransactionScope::TTransactionScope(TDatabase &db, const QStringList &writtenTables) : m_db(db)
{
    if (m_db.InTransaction())
        return;
    m_db.StartTransaction();
    const auto undo = onScopeFailure([this] { m_db.RollbackQuietly(); });
    m_db.takeWriteLocks(writtenTables);
    m_owned = true;
}

TTransactionScope::~TTransactionScope()
{
    if (m_owned)
        m_db.RollbackQuietly();
}

void TTransactionScope::Commit()
{
    if (!m_owned)
        return;
    m_db.Commit();
    m_owned = false;
}

void TTransactionScope::Rollback()
{
    if (!m_owned)
        return;
    m_owned = false;
    m_db.Rollback();
}
