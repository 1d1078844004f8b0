#pragma once
// The benchmarks' document database: the tables as the program makes them,
// with one document type ("Brief", file extension txt).
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/db/database.h"

inline void createDocumentDatabase(TDatabase &db, const QString &folder)
{
    QStringList lines;
    BuildDocumentTableSql(lines, db, QStringLiteral("DOCUMENT"));
    db.execute(lines, {}, false);
    CreateToDoTable(db);
    CreateDocVersTable(db);
    CreateDocPrtclTable(db);
    CreateDocBlobsTable(db);
    CreateFtiTables(db);
    CreateIdentTable(db);
    CreateApplicationTables(db, folder);
    db.execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT) VALUES ('Brief', 'D', 'txt')"));
}
