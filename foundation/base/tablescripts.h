#pragma once
// The CREATE TABLE scripts of the program's own tables, written per database
// driver, and the helpers every table creator uses to write types, table names
// and key columns the same way.
#include "platform/db/database.h"
#include "platform/db/fieldtypes.h"
#include <QStringList>
#include <functional>

// The SQL type text of a field type and size for the database's driver; empty
// for types that have no column type.
QString SqlFieldType(TFieldType fieldType, int size, const TDatabase &db);
// The table name as written in statements for the database's driver.
QString SqlTableName(const QString &name, const TDatabase &db);
// " NOT NULL" for key columns on SQL drivers, empty on STANDARD.
QString SqlNotNullSuffix(const TDatabase &db);

// Each clears lines and fills them with the table's script.
void BuildDocumentTableSql(QStringList &lines, const TDatabase &db, const QString &tableName);
void BuildApplTableSql(QStringList &lines, const TDatabase &db);
void BuildApplCmdTableSql(QStringList &lines, const TDatabase &db);
void BuildApplExtTableSql(QStringList &lines, const TDatabase &db);
void BuildTemplateTableSql(QStringList &lines, const TDatabase &db);

// Creates APPL, APPLCMD, APPLEXT and TEMPLATE in this order in the database
// (the folder is created first when missing). onStep is called after each
// table; a failure is handed to onError with the German message and the result
// is false (tables created before stay).
bool CreateApplicationTables(TDatabase &db, const QString &folder,
                             const std::function<void(const QString &message)> &onError = {},
                             const std::function<void()> &onStep = {});
