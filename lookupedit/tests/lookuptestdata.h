#pragma once
// Lookup tables of the list and edit tests: NAMES (ID, NAME, CITY) with the
// names in ID order, and a query over it ordered by NAME.
#include "platform/db/tests/dbfixture.h"
#include "platform/db/query.h"

#include <QStringList>
#include <memory>

inline void createNames(TDatabase &db, const QStringList &names)
{
    db.execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), CITY CHAR(20), PRIMARY KEY (ID))"});
    db.StartTransaction();
    for (int i = 0; i < names.size(); ++i)
        db.execute("INSERT INTO NAMES (ID, NAME, CITY) VALUES (:ID, :NAME, :CITY)",
                   {{"ID", i + 1}, {"NAME", names[i]}, {"CITY", QStringLiteral("Ort%1").arg(i + 1)}});
    db.Commit();
}

inline std::unique_ptr<TQuery> namesQuery(TDatabase &db, const QString &order = "NAME")
{
    auto q = std::make_unique<TQuery>(&db);
    q->SQL << "SELECT * FROM NAMES ORDER BY " + order;
    q->RequestLive = true;
    q->Open();
    return q;
}
