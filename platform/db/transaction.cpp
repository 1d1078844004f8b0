#include "platform/db/transaction.h"

TTransactionScope::TTransactionScope(TDatabase &db, bool immediate) : m_db(db)
{
    if (!m_db.InTransaction()) {
        m_db.StartTransaction(immediate);
        m_owned = true;
    }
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
