#pragma once
// The sources the new-database wizard's tests copy from: the data module's
// databases filled as the program makes them, the common files folder, and
// reading a column back.
#include "foundation/base/config.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dialogs/admin/dbnew.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/sqlstatement.h"

#include <QDir>
#include <QListWidget>
#include <QVariant>
#include <gtest/gtest.h>

// A document database made by the program in folder with three documents
// (the highest number 500), a protocol line, a task and a user column KUNDE;
// an application database with one document type.
inline void dbNewFillSources(TDModul &dm, const QString &folder, bool applInOwnFolder)
{
    dm.DatabaseDoc.Open();
    ASSERT_TRUE(dm.CreateDocumentDatabase(dm.DatabaseDoc, folder));
    dm.DatabaseDoc.execute("ALTER TABLE DOCUMENT ADD KUNDE CHAR(40)");
    for (const char *row : {"(1, 'Brief', 'Meier')", "(7, 'Rechnung', 'Schulze')", "(500, 'Angebot', 'Wirth')"})
        dm.DatabaseDoc.execute(QString("INSERT INTO DOCUMENT (DOCID, NAME, KUNDE) VALUES ") + row);
    dm.DatabaseDoc.execute("INSERT INTO DOCPRTCL (DOCID, PROTOCOL, USERNAME) VALUES (7, 'Dokument erstellt', 'Meier')");
    dm.DatabaseDoc.execute("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('angebot', 1)");
    dm.DatabaseDoc.execute("INSERT INTO FTIWID (WORDID, DOCID) VALUES (1, 500)");
    dm.DatabaseDoc.execute("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (3, 7, 'Prüfen')");
    if (applInOwnFolder) {
        QDir().mkpath(folder + "appl/");
        SetParadoxParams(dm.DatabaseAppl, folder + "appl/");
    } else {
        dm.DatabaseAppl.DriverName = dm.DatabaseDoc.DriverName;
        dm.DatabaseAppl.Params = dm.DatabaseDoc.Params;
    }
    dm.DatabaseAppl.Open();
    ASSERT_TRUE(CreateApplicationTables(dm.DatabaseAppl, folder + "appl/"));
    dm.DatabaseAppl.execute("INSERT INTO APPL (APPLNAME, DOCTYPE) VALUES ('Brief', 'D')");
    dm.OpenApplDB();
    dm.DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT"};
    dm.DokSQL.Open();
}

inline QVariantList dbNewColumn(TDatabase &db, const QString &sql)
{
    QVariantList values;
    TSqlResult q = db.execute(sql);
    while (q.next())
        values << QVariant(q.value(0).toString().trimmed());
    return values;
}

// The program's settings pointing at a common files folder in root.
inline void dbNewCommonFiles(const QString &root)
{
    CurrCfg = TCurrConfigRec();
    CurrCfg.CommonFilesPath = root + "common/";
    CurrCfg.DocDbFile = root + "doc.qvp";
    CurrCfg.ApplDbFile = root + "appl.qvp";
    QDir().mkpath(CurrCfg.CommonFilesPath);
}

inline QListWidgetItem *dbNewDriverItem(TFormDbNew &w, const QString &name)
{
    const auto found = w.ListBoxDriver->findItems(name, Qt::MatchFixedString);
    return found.isEmpty() ? nullptr : found.constFirst();
}

