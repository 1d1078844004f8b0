// Table operations of TDatabase: the list of tables, keys and column
// descriptions, creating, deleting, emptying and packing tables, the indexes
// the layer adds on its own, exclusive use and the users list.
#include "database.h"
#include "firebird.h"
#include "sqlitefuncs.h"
#include "sqlitestep.h"
#include "sqlrewrite.h"
#include "sqltokenizer.h"
#include "sqltypes.h"
#include "userslock.h"
#include "platform/runtime/scopeguard.h"
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QString upperName(const QString &table) { return bareTableName(table).toUpper(); }

// PostgreSQL's catalog holds unquoted names folded to lower case.
QString postgresName(const QString &table) { return bareTableName(table).toLower(); }

// A column type as PostgreSQL's catalog names it.
TDeclaredType postgresFieldType(const QString &type, int charLength, int precision, int scale)
{
    if (type == QLatin1String("character") || type == QLatin1String("character varying"))
        return {ftString, charLength > 0 ? charLength : 254};
    if (type == QLatin1String("text"))
        return {ftMemo, 0};
    if (type == QLatin1String("bytea"))
        return {ftBlob, 0};
    if (type == QLatin1String("smallint"))
        return {ftSmallint, 0};
    if (type == QLatin1String("integer"))
        return {ftInteger, 0};
    if (type == QLatin1String("bigint"))
        return {ftLargeint, 0};
    if (type == QLatin1String("real") || type == QLatin1String("double precision"))
        return {ftFloat, 0};
    if (type == QLatin1String("numeric"))
        return {precision == 13 && scale == 2 ? ftCurrency : ftFloat, 0};
    if (type == QLatin1String("boolean"))
        return {ftBoolean, 0};
    if (type == QLatin1String("date"))
        return {ftDate, 0};
    if (type.startsWith(QLatin1String("time without")))
        return {ftTime, 0};
    if (type.startsWith(QLatin1String("timestamp")))
        return {ftDateTime, 0};
    return {ftUnknown, 0};
}

// Firebird system-table field type codes.
TDeclaredType firebirdFieldType(int type, int subType, int scale, int charLength, int segmentLength)
{
    switch (type) {
    case 14:
    case 37:
        return {ftString, charLength};
    case 7:
        return {scale < 0 ? ftFloat : ftSmallint, 0};
    case 8:
        return {scale == -2 ? ftCurrency : (scale < 0 ? ftFloat : ftInteger), 0};
    case 16:
        return {scale == -2 ? ftCurrency : (scale < 0 ? ftFloat : ftLargeint), 0};
    case 10:
    case 11:
    case 27:
        return {ftFloat, 0};
    case 12:
        return {ftDate, 0};
    case 13:
        return {ftTime, 0};
    case 35:
        return {ftDateTime, 0};
    case 23:
        return {ftBoolean, 0};
    case 261:
        return {subType == 1 ? ftMemo : ftBlob, segmentLength};
    default:
        return {ftUnknown, 0};
    }
}

} // namespace

QStringList TDatabase::GetTableNames() const
{
    QStringList names;
    if (!Connected())
        return names;
    if (driverKind() == TDriverKind::Standard) {
        prepareSql(QString());
        // A table file that cannot be read now (another program holds it
        // longer than the lock wait) fails the look-up: left out, its tables
        // would count as missing, and their rows would not be deleted with
        // the rows of the others.
        sqlite3 *h = sqliteHandle(connection());
        for (auto it = m_schemaFiles.cbegin(); it != m_schemaFiles.cend(); ++it) {
            QSqlError error;
            if (sqliteExecRows(h, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table'").arg(sqlQuoteName(it.key())), {},
                               [&names](sqlite3_stmt *st) { names << sqliteColumnValue(st, 0).toString().toUpper(); }, &error)
                != SQLITE_DONE)
                raiseError(error, QStringLiteral("Tabellen der Datei \"%1\"").arg(it.value()));
        }
    } else {
        for (const QString &t : connection().tables(QSql::Tables))
            names << t.trimmed().toUpper();
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

bool TDatabase::TableExists(const QString &table) const
{
    const QString name = upperName(table);
    if (driverKind() == TDriverKind::Standard && Connected()) {
        // The schemas the engine holds answer without a statement where one
        // has the table. Where none has it, the list looks, which reads a
        // schema another program changed meanwhile afresh; so it does where
        // the schemas cannot tell (sqliteSchemaHasTable: a file written now
        // or unreadable, which the list reports, or a name beyond ASCII).
        prepareSql(QString());
        sqlite3 *h = sqliteHandle(connection());
        const QByteArray utf8 = name.toUtf8();
        // Every file is asked, as the list reads every file.
        bool found = false, answered = true;
        for (auto it = m_schemaFiles.cbegin(); answered && it != m_schemaFiles.cend(); ++it) {
            const int has = sqliteSchemaHasTable(h, it.key().toUtf8().constData(), utf8.constData());
            found = found || has > 0;
            answered = has >= 0;
        }
        if (answered && found)
            return true;
    }
    return GetTableNames().contains(name);
}

QStringList TDatabase::primaryKeyOf(const QString &table) const
{
    QStringList keys;
    if (driverKind() == TDriverKind::Standard) {
        prepareSql(QString());
        const QString schema = schemaOf(table);
        if (schema.isEmpty())
            return keys;
        QSqlQuery q(connection());
        QMap<int, QString> byOrder;
        if (q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(sqlQuoteName(schema), sqlQuoteName(bareTableName(table)))))
            while (q.next())
                if (q.value(5).toInt() > 0)
                    byOrder.insert(q.value(5).toInt(), q.value(1).toString());
        keys = byOrder.values();
        return keys;
    }
    if (driverKind() == TDriverKind::Postgres) {
        QSqlQuery q(connection());
        q.prepare(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                                 "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = to_regclass(?) "
                                 "ORDER BY array_position(i.indkey::int2[], a.attnum)"));
        q.addBindValue(postgresName(table));
        if (q.exec())
            while (q.next())
                keys << q.value(0).toString().toUpper();
        return keys;
    }
    const QSqlIndex index = connection().primaryIndex(upperName(table));
    for (int i = 0; i < index.count(); ++i)
        keys << index.fieldName(i).trimmed();
    return keys;
}

QString TDatabase::declaredTypeOf(const QString &table, const QString &column) const
{
    if (driverKind() != TDriverKind::Standard)
        return {};
    const QString schema = schemaOf(table);
    if (schema.isEmpty())
        return {};
    QSqlQuery q(connection());
    if (q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(sqlQuoteName(schema), sqlQuoteName(bareTableName(table)))))
        while (q.next())
            if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
                return q.value(2).toString();
    return {};
}

TFieldDefs TDatabase::fieldDefsOf(const QString &table) const
{
    TFieldDefs defs;
    if (driverKind() == TDriverKind::Standard) {
        prepareSql(QString());
        const QString schema = schemaOf(table);
        if (schema.isEmpty())
            throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Tabelle \"%1\" nicht vorhanden.").arg(table));
        QSqlQuery q(connection());
        if (!q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(sqlQuoteName(schema), sqlQuoteName(bareTableName(table)))))
            raiseError(q.lastError(), table);
        while (q.next()) {
            const TDeclaredType t = fieldTypeFromDeclared(q.value(2).toString());
            defs.append(TFieldDef{q.value(1).toString(), t.DataType, t.Size, q.value(3).toInt() != 0 || q.value(5).toInt() > 0});
        }
        return defs;
    }
    if (driverKind() == TDriverKind::InterBase) {
        QSqlQuery q(connection());
        q.prepare(QStringLiteral(
            "SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
            "F.RDB$CHARACTER_LENGTH, F.RDB$SEGMENT_LENGTH, RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
        q.addBindValue(upperName(table));
        if (!q.exec())
            raiseError(q.lastError(), table);
        while (q.next()) {
            const TDeclaredType t = firebirdFieldType(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                                                      q.value(4).toInt(), q.value(5).toInt());
            defs.append(TFieldDef{q.value(0).toString().trimmed(), t.DataType, t.Size,
                                  q.value(6).toInt() != 0 || q.value(7).toInt() != 0});
        }
        if (defs.isEmpty())
            throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Tabelle \"%1\" nicht vorhanden.").arg(table));
        return defs;
    }
    if (driverKind() == TDriverKind::Postgres) {
        QSqlQuery q(connection());
        q.prepare(QStringLiteral("SELECT column_name, data_type, character_maximum_length, numeric_precision, "
                                 "numeric_scale, is_nullable FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"));
        q.addBindValue(postgresName(table));
        if (!q.exec())
            raiseError(q.lastError(), table);
        while (q.next()) {
            const TDeclaredType t = postgresFieldType(q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                                                      q.value(4).toInt());
            defs.append(TFieldDef{q.value(0).toString().toUpper(), t.DataType, t.Size,
                                  q.value(5).toString() == QLatin1String("NO")});
        }
        if (defs.isEmpty())
            throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Tabelle \"%1\" nicht vorhanden.").arg(table));
        return defs;
    }
    const QSqlRecord rec = connection().record(upperName(table));
    if (rec.isEmpty())
        throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Tabelle \"%1\" nicht vorhanden.").arg(table));
    return describeResult(QString(), rec);
}

namespace {

// The type Qt's SQLite driver gives a column by its declared type.
int sqliteDriverColumnType(const QString &declared)
{
    const QString type = declared.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QMetaType::Int;
    if (type == QLatin1String("double") || type == QLatin1String("float") || type == QLatin1String("real")
        || type.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (type == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (type == QLatin1String("boolean") || type == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}

// The declared types of a SQLite statement's columns ("" where a column is
// no table column).
QStringList declaredTypes(sqlite3_stmt *stmt)
{
    QStringList declared;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const char *d = sqlite3_column_decltype(stmt, i);
        declared << (d ? QString::fromUtf8(d) : QString());
    }
    return declared;
}

} // namespace

TFieldDefs TDatabase::describeResult(const QSqlQuery &query, const QString &preparedSql) const
{
    // The statement the query runs tells its declared types: it is not
    // prepared a second time for them.
    if (driverKind() == TDriverKind::Standard)
        if (sqlite3_stmt *stmt = sqliteStatementOf(query))
            return describeColumns(declaredTypes(stmt), query.record());
    return describeResult(preparedSql, query.record());
}

TFieldDefs TDatabase::describeResult(const QString &preparedSql, const QSqlRecord &record) const
{
    QStringList declared;
    if (driverKind() == TDriverKind::Standard && !preparedSql.isEmpty()) {
        sqlite3 *h = sqliteHandle(connection());
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = preparedSql.toUtf8();
        if (h && sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK && stmt)
            declared = declaredTypes(stmt);
        sqlite3_finalize(stmt);
    }
    return describeColumns(declared, record);
}

TFieldDefs TDatabase::describeColumns(const QStringList &declared, const QSqlRecord &record) const
{
    TFieldDefs defs;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        QString name = f.name().trimmed();
        // Unquoted names come back folded to lower case.
        if (driverKind() == TDriverKind::Postgres && name == name.toLower())
            name = name.toUpper();
        TFieldDef def{name, ftUnknown, 0, f.requiredStatus() == QSqlField::Required};
        if (i < declared.size() && !declared[i].isEmpty()) {
            const TDeclaredType t = fieldTypeFromDeclared(declared[i]);
            def.DataType = t.DataType;
            def.Size = t.Size;
        }
        if (def.DataType == ftUnknown)
            typeFromDriver(def, f.metaType().id(), f.length());
        defs.append(def);
    }
    return defs;
}

TFieldDefs TDatabase::describeEmptyResult(sqlite3_stmt *stmt) const
{
    // As describeColumns describes the record Qt's driver gives for such a
    // result: each name without its quotes, no length, nothing required, and
    // for a type the declared one does not tell the driver's own reading of
    // it (the values' kind, which an empty result does not have, for a
    // column without one).
    TFieldDefs defs;
    const int n = sqlite3_column_count(stmt);
    defs.reserve(n);
    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        name.remove(u'"');
        TFieldDef def{name.trimmed(), ftUnknown, 0, false};
        const char *declaredType = sqlite3_column_decltype(stmt, i);
        const QString declared = declaredType ? QString::fromUtf8(declaredType) : QString();
        if (!declared.isEmpty()) {
            const TDeclaredType t = fieldTypeFromDeclared(declared);
            def.DataType = t.DataType;
            def.Size = t.Size;
        }
        if (def.DataType == ftUnknown)
            typeFromDriver(def, declared.isEmpty() ? QMetaType::UnknownType : sqliteDriverColumnType(declared), -1);
        defs.append(def);
    }
    return defs;
}

void TDatabase::typeFromDriver(TFieldDef &def, int metaTypeId, qsizetype length) const
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
        def.DataType = ftInteger;
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        def.DataType = driverKind() == TDriverKind::Standard ? ftInteger : ftLargeint;
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
        def.DataType = ftSmallint;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        def.DataType = ftFloat;
        break;
    case QMetaType::QDate:
        def.DataType = ftDate;
        break;
    case QMetaType::QTime:
        def.DataType = ftTime;
        break;
    case QMetaType::QDateTime:
        def.DataType = ftDateTime;
        break;
    case QMetaType::QByteArray:
        def.DataType = ftBlob;
        break;
    case QMetaType::Bool:
        def.DataType = ftBoolean;
        break;
    default:
        // Text: a sized column is a string, an unsized one (a text blob) a memo.
        def.DataType = length > 0 && length < 32768 ? ftString : (driverKind() == TDriverKind::Standard ? ftString : ftMemo);
        def.Size = def.DataType == ftString ? (length > 0 ? int(length) : 254) : 0;
        break;
    }
}

QVariant TDatabase::readValue(const QVariant &v, TFieldType type)
{
    if ((type == ftString || type == ftFixedChar || type == ftWideString) && v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        int n = int(s.size());
        while (n > 0 && s[n - 1] == u' ')
            --n;
        if (n != s.size())
            s.truncate(n);
        return s;
    }
    return v;
}

Variant TDatabase::readValue(const Variant &v, TFieldType type)
{
    if ((type == ftString || type == ftFixedChar || type == ftWideString) && v.type() == VarType::String) {
        QString s = v.toString();
        int n = int(s.size());
        while (n > 0 && s[n - 1] == u' ')
            --n;
        if (n != s.size())
            s.truncate(n);
        return s;
    }
    return v;
}

namespace {

// A column name as a statement needs it: a name that is no plain identifier
// (another program's column "Kunde ""A""" or "Wert)") in quotation marks,
// one given in them already as it is.
QString columnInSql(const QString &name)
{
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name;
    return sqlQuoteName(name, TQuoteName::WhenNeeded);
}

} // namespace

void TDatabase::CreateTable(const QString &table, const TFieldDefs &defs, const QStringList &primaryKey)
{
    const bool standard = driverKind() == TDriverKind::Standard;
    QStringList lines;
    lines << QStringLiteral("CREATE TABLE ") + (standard ? bareTableName(table) : upperName(table)) << QStringLiteral("(");
    QStringList columns;
    for (const TFieldDef &d : defs) {
        const QString type = sqlFieldTypeFor(d.DataType, d.Size, driverKind());
        if (type.isEmpty())
            throw EDBEngineError(DBIERR_GENERAL,
                                 QStringLiteral("Feld \"%1\": Der Feldtyp wird von der Datenbank nicht unterstützt.").arg(d.Name));
        const bool key = primaryKey.contains(d.Name, Qt::CaseInsensitive);
        columns << QStringLiteral("  ") + columnInSql(d.Name) + u' ' + type + (key && !standard ? QStringLiteral(" NOT NULL") : QString());
    }
    if (!primaryKey.isEmpty()) {
        QStringList keyColumns;
        for (const QString &name : primaryKey)
            keyColumns << columnInSql(name);
        columns << QStringLiteral("  PRIMARY KEY (") + keyColumns.join(u',') + u')';
    }
    for (int i = 0; i < columns.size(); ++i)
        lines << columns[i] + (i + 1 < columns.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral(")");
    execute(lines, {}, false);
}

void TDatabase::DeleteTable(const QString &table)
{
    if (!TableExists(table))
        throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Tabelle \"%1\" nicht vorhanden.").arg(table));
    execute(QStringLiteral("DROP TABLE ") + upperName(table), {}, false);
}

void TDatabase::EmptyTable(const QString &table)
{
    if (!TableExists(table))
        throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Tabelle \"%1\" nicht vorhanden.").arg(table));
    execute(QStringLiteral("DELETE FROM ") + upperName(table), {}, false);
}

void TDatabase::PackTable(const QString &table)
{
    if (driverKind() != TDriverKind::Standard)
        return;
    if (!Connected())
        Open();
    const QString schema = schemaOf(table);
    if (schema.isEmpty())
        throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Tabelle \"%1\" nicht vorhanden.").arg(bareTableName(table)));
    const bool wasExclusive = isExclusive();
    acquireExclusive();
    const auto release = onScopeExit([&] {
        if (!wasExclusive)
            releaseExclusive();
    });
    prepareSql(QString());
    runSimple(QStringLiteral("VACUUM ") + sqlQuoteName(schema));
}

void TDatabase::Pack()
{
    if (driverKind() != TDriverKind::Standard)
        return;
    const bool wasExclusive = isExclusive();
    acquireExclusive();
    const auto release = onScopeExit([&] {
        if (!wasExclusive)
            releaseExclusive();
    });
    prepareSql(QString());
    for (auto it = m_schemaFiles.cbegin(); it != m_schemaFiles.cend(); ++it)
        runSimple(QStringLiteral("VACUUM ") + sqlQuoteName(it.key()));
}

QStringList TDatabase::checkIntegrity()
{
    QStringList problems;
    if (driverKind() == TDriverKind::InterBase) {
        if (!Connected())
            Open();
        return validateFirebirdDatabase(connection().databaseName(), connection().userName(), connection().password());
    }
    if (driverKind() != TDriverKind::Standard)
        return problems;
    if (!Connected())
        Open();
    prepareSql(QString());
    for (auto it = m_schemaFiles.cbegin(); it != m_schemaFiles.cend(); ++it) {
        QSqlQuery q(connection());
        if (!q.exec(QStringLiteral("PRAGMA %1.integrity_check").arg(sqlQuoteName(it.key())))) {
            problems << it.value() + QStringLiteral(": ") + q.lastError().text();
            continue;
        }
        while (q.next())
            if (const QString line = q.value(0).toString(); line != QLatin1String("ok"))
                problems << it.value() + QStringLiteral(": ") + line;
    }
    return problems;
}

namespace {

// The indexes the layer adds for speed: table, column, on SQLite only, on the
// column in capitals.
const struct TSpeedIndex
{
    const char *table, *column;
    bool standardOnly, upper;
} speedIndexes[] = {{"DOCPRTCL", "DOCID", false, false}, {"DOCVERS", "DOCID", false, false}, {"FTIWID", "DOCID", false, false},
                    {"DOCUMENT", "SYNCDOCID", false, false}, {"DOCUMENT", "DOCID", true, false}, {"DOCUMENT", "NAME", true, true}};

// The main file's page cache while an index is made (negative: kilobytes).
constexpr int IndexSortCacheKilobytes = -256;

QString speedIndexName(const TSpeedIndex &w)
{
    const QString table = QString::fromLatin1(w.table), column = QString::fromLatin1(w.column);
    return w.upper ? QStringLiteral("QVX_%1_UPPER_%2").arg(table, column) : QStringLiteral("QVX_%1_%2").arg(table, column);
}

} // namespace

void TDatabase::dropSpeedIndexes(const QString &table)
{
    if (driverKind() != TDriverKind::Standard)
        return;
    if (!Connected())
        Open();
    for (const auto &w : speedIndexes)
        if (table.compare(QLatin1String(w.table), Qt::CaseInsensitive) == 0)
            execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(speedIndexName(w)), {}, false);
}

int TDatabase::schemasHoldTable(const char *table) const
{
    sqlite3 *h = sqliteHandle(connection());
    int held = 0;
    for (auto it = m_schemaFiles.cbegin(); it != m_schemaFiles.cend(); ++it) {
        const int has = sqliteSchemaHasTable(h, it.key().toUtf8().constData(), table);
        if (has < 0)
            return -1;
        held = std::max(held, has);
    }
    return held;
}

void TDatabase::ensureSpeedIndexes()
{
    // The entries for SQLite alone: DOCID is the table's row id there, so the
    // index on it is the narrowest one, and COUNT(*) over a million documents
    // reads it (about 15 MB) instead of the whole table; Firebird has its
    // primary-key index and gains nothing from a second one. The name-prefix
    // search compares the name in capitals (UPPER(NAME) LIKE 'ABC%'): an index
    // on the name in capitals lets SQLite seek the range prepareSql adds to it
    // (sqllikerange.h); Firebird plans that search its own way.
    const auto &wanted = speedIndexes;
    std::optional<QStringList> tables;
    // The indexes a database has already: every open looks, and most find
    // all of them.
    QStringList present;
    if (driverKind() == TDriverKind::Standard)
        for (auto it = m_schemaFiles.cbegin(); it != m_schemaFiles.cend(); ++it)
            sqliteExecRows(sqliteHandle(connection()),
                           QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index'").arg(sqlQuoteName(it.key())), {},
                           [&present](sqlite3_stmt *st) { present << sqliteColumnValue(st, 0).toString().toUpper(); });
    for (const auto &w : wanted) {
        const QString table = QString::fromLatin1(w.table), column = QString::fromLatin1(w.column);
        if (w.standardOnly && driverKind() != TDriverKind::Standard)
            continue;
        // Most opens on SQLite find every index: the tables are listed only
        // where one is missing.
        const QString index = speedIndexName(w);
        if (present.contains(index))
            continue;
        // On SQLite the schemas the engine holds, read afresh for the look
        // at the indexes above, tell whether the table is there (a database
        // of document types has none of the document tables); where they
        // cannot tell, the list of the tables does.
        const int held = driverKind() == TDriverKind::Standard ? schemasHoldTable(w.table) : -1;
        if (held == 0)
            continue;
        if (held < 0) {
            if (!tables)
                tables = GetTableNames();
            if (!tables->contains(table))
                continue;
        }
        // A database without the column (an older one) is asked again at
        // every open: on SQLite the engine answers from the schema it holds.
        bool hasColumn = false;
        if (driverKind() == TDriverKind::Standard) {
            hasColumn = sqlite3_table_column_metadata(sqliteHandle(connection()), nullptr, w.table, w.column, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr)
                        == SQLITE_OK;
        } else {
            for (const TFieldDef &d : fieldDefsOf(table))
                hasColumn = hasColumn || d.Name.compare(column, Qt::CaseInsensitive) == 0;
        }
        if (!hasColumn)
            continue;
        if (driverKind() == TDriverKind::Standard) {
            // The index in capitals leaves out the rows without a value: so
            // COUNT(*) keeps reading the narrow index on the key rather than
            // this one, which the planner would take for as narrow.
            const QString upper = QStringLiteral("%1(%2)").arg(QLatin1String(kUpperIndexFunction), column);
            // SQLite sorts the entries of a new index in runs as large as the
            // main file's page cache and merges them: small runs are merged
            // faster than a large one is sorted (about half the time for a
            // million rows), so the cache is small while the index is made.
            int mainCache = 0;
            if (QSqlQuery q(connection()); q.exec(QStringLiteral("PRAGMA main.cache_size")) && q.next())
                mainCache = q.value(0).toInt();
            if (mainCache != 0)
                runSimple(QStringLiteral("PRAGMA main.cache_size = %1").arg(IndexSortCacheKilobytes));
            const auto cacheBack = onScopeExit([&] {
                if (mainCache != 0) {
                    QSqlQuery q(connection());
                    q.exec(QStringLiteral("PRAGMA main.cache_size = %1").arg(mainCache));
                }
            });
            execute(w.upper ? QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE %3 IS NOT NULL").arg(index, table, upper)
                            : QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(index, table, column),
                    {}, false);
        } else if (driverKind() == TDriverKind::Postgres) {
            // Looked up first: CREATE INDEX waits for every open write
            // transaction on the table, even when the index is there.
            TSqlResult q = execute(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = :NAME AND relkind = 'i'"),
                                   {{QStringLiteral("NAME"), index.toLower()}});
            const bool exists = q.next() && q.value(0).toInt() > 0;
            q.finish();
            if (!exists)
                execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, table, column), {}, false);
        } else {
            QSqlQuery q(connection());
            q.prepare(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"));
            q.addBindValue(index);
            const bool exists = driverKind() == TDriverKind::InterBase && q.exec() && q.next();
            q.finish();
            if (!exists && driverKind() == TDriverKind::InterBase)
                execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, table, column), {}, false);
        }
    }
}

void TDatabase::acquireExclusive()
{
    if (!Connected())
        Open();
    if (m_users) {
        m_users->acquireExclusive();
        return;
    }
    if (driverKind() != TDriverKind::InterBase)
        return;
    // A server database has no users folder: the server's own list of
    // attachments tells whether another program is connected. The
    // connections of this program (the data module's second database, the
    // full-text thread) share its process id and never count.
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT TRIM(MON$USER) || '@' || COALESCE(TRIM(MON$REMOTE_ADDRESS), '') "
                             "|| ' (' || COALESCE(TRIM(MON$REMOTE_PROCESS), '') || ')' FROM MON$ATTACHMENTS "
                             "WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                             "AND (MON$REMOTE_PID IS NULL OR MON$REMOTE_PID <> ?)"));
    q.addBindValue(qint64(::getpid()));
    if (!q.exec())
        raiseError(q.lastError(), QStringLiteral("Liste der Verbindungen"));
    QStringList others;
    while (q.next())
        others << q.value(0).toString();
    q.finish();
    if (!others.isEmpty())
        throw EDBEngineError(DBIERR_LOCKED, QStringLiteral("Die Datenbank kann nicht exklusiv geöffnet werden, sie wird noch verwendet von: %1")
                                                .arg(others.join(QStringLiteral(", "))));
    m_serverExclusive = true;
}

void TDatabase::releaseExclusive()
{
    if (m_users)
        m_users->releaseExclusive();
    m_serverExclusive = false;
}

bool TDatabase::isExclusive() const { return (m_users && m_users->isExclusive()) || m_serverExclusive; }

QStringList TDatabase::connectedUsers() const
{
    if (m_users)
        return m_users->users();
    if (driverKind() == TDriverKind::InterBase && Connected()) {
        QStringList users;
        QSqlQuery q(connection());
        if (q.exec(QStringLiteral("SELECT DISTINCT TRIM(MON$USER) || '@' || COALESCE(TRIM(MON$REMOTE_ADDRESS), '') FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0")))
            while (q.next())
                users << q.value(0).toString();
        return users;
    }
    return {};
}
