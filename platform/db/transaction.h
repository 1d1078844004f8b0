#pragma once
// A transaction for the length of a scope. It joins the transaction already
// open on the database, or opens one and owns it. Commit() ends an owned one;
// a scope left without Commit() (an error on the way) rolls an owned one back
// quietly, so the first error is the one reported. A joined transaction is the
// business of whoever opened it.
//
//     TTransactionScope transaction(db);
//     db.execute(...);
//     db.execute(...);
//     transaction.Commit();
#include "platform/db/database.h"

class TTransactionScope
{
public:
    explicit TTransactionScope(TDatabase &db, bool immediate = false);
    // An owned transaction takes the write locks of the files of these
    // tables at its start (TDatabase::takeWriteLocks); a lock that stays
    // held raises, and the transaction is rolled back. A joined transaction
    // takes nothing.
    TTransactionScope(TDatabase &db, const QStringList &writtenTables);
    ~TTransactionScope();
    TTransactionScope(const TTransactionScope &) = delete;
    TTransactionScope &operator=(const TTransactionScope &) = delete;

    void Commit();
    // Rolls an owned transaction back now, reporting an error of the rollback.
    void Rollback();
    bool ownsTransaction() const { return m_owned; }

private:
    TDatabase &m_db;
    bool m_owned = false;
};
