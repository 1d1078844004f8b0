// Structure changes of TDatabase: adding, renaming and changing columns. On
// STANDARD a change of type or size rebuilds the table (new table, copy of the
// rows, old table dropped, new one renamed, indexes made again) in one
// transaction, so a failure leaves the table as it was.
#include "database.h"
#include "sqlitefuncs.h"
#include "sqlrewrite.h"
#include "sqltokenizer.h"
#include "sqltypes.h"
#include "transaction.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Holds exclusive use for the duration of a structure change.
class ExclusiveScope
{
public:
    explicit ExclusiveScope(TDatabase &db) : m_db(db), m_had(db.isExclusive())
    {
        if (!m_had)
            m_db.acquireExclusive();
    }
    ~ExclusiveScope()
    {
        if (!m_had)
            m_db.releaseExclusive();
    }

private:
    TDatabase &m_db;
    bool m_had;
};

QString columnType(const TFieldDef &def, TDriverKind kind)
{
    const QString type = sqlFieldTypeFor(def.DataType, def.Size, kind);
    if (type.isEmpty())
        throw EDBEngineError(DBIERR_GENERAL,
                             QStringLiteral("Feld \"%1\": Der Feldtyp wird von der Datenbank nicht unterstützt.").arg(def.Name));
    return type;
}

// The expression that turns the old column's value into the new type.
QString convertExpression(const QString &column, const TFieldDef &to)
{
    const QString c = sqlQuoteName(column);
    switch (to.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return QStringLiteral("substr(CAST(%1 AS TEXT), 1, %2)").arg(c).arg(to.Size >= 255 ? 254 : to.Size);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(c);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QStringLiteral("CAST(%1 AS REAL)").arg(c);
    default:
        return c;
    }
}

} // namespace

void TDatabase::AddField(const QString &table, const TFieldDef &def)
{
    ExclusiveScope exclusive(*this);
    const QString type = columnType(def, driverKind());
    const QString add = driverKind() == TDriverKind::Standard ? QStringLiteral(" ADD COLUMN ") : QStringLiteral(" ADD ");
    execute(QStringLiteral("ALTER TABLE ") + bareTableName(table) + add + def.Name + u' ' + type, {}, false);
}

void TDatabase::RenameField(const QString &table, const QString &oldName, const QString &newName)
{
    ExclusiveScope exclusive(*this);
    const QString t = bareTableName(table);
    if (driverKind() == TDriverKind::Standard)
        execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(t, sqlQuoteName(oldName), newName), {}, false);
    else
        execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TO %3").arg(t.toUpper(), oldName, newName), {}, false);
}

void TDatabase::ChangeField(const QString &table, const QString &fieldName, const TFieldDef &newDef)
{
    ExclusiveScope exclusive(*this);
    const QString t = bareTableName(table);
    const TFieldDefs defs = fieldDefsOf(t);
    int index = -1;
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Feld \"%1\" nicht in Tabelle \"%2\" vorhanden.").arg(fieldName, t));
    TFieldDef target = newDef;
    if (target.Name.isEmpty())
        target.Name = defs[index].Name;
    const QString type = columnType(target, driverKind());

    if (driverKind() != TDriverKind::Standard) {
        TTransactionScope transaction(*this);
        if (target.Name.compare(defs[index].Name, Qt::CaseInsensitive) != 0)
            execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TO %3").arg(t.toUpper(), defs[index].Name, target.Name), {}, false);
        execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(t.toUpper(), target.Name, type), {}, false);
        transaction.Commit();
        return;
    }

    // STANDARD: rebuild with the declared types of the other columns kept verbatim.
    prepareSql(QString());
    const QString schema = schemaOf(t);
    QStringList columns, sourceExprs, targetNames, keys;
    {
        QSqlQuery q(connection());
        if (!q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(sqlQuoteName(schema), sqlQuoteName(t))))
            raiseError(q.lastError(), t);
        QMap<int, QString> keyOrder;
        while (q.next()) {
            const QString name = q.value(1).toString();
            const bool changed = name.compare(defs[index].Name, Qt::CaseInsensitive) == 0;
            const QString newName = changed ? target.Name : name;
            const QString declared = changed ? type : q.value(2).toString();
            columns << QStringLiteral("  ") + sqlQuoteName(newName) + (declared.isEmpty() ? QString() : u' ' + declared)
                           + (q.value(3).toInt() ? QStringLiteral(" NOT NULL") : QString());
            targetNames << sqlQuoteName(newName);
            sourceExprs << (changed ? convertExpression(name, target) : sqlQuoteName(name));
            if (q.value(5).toInt() > 0)
                keyOrder.insert(q.value(5).toInt(), sqlQuoteName(newName));
        }
        keys = keyOrder.values();
    }
    QStringList indexSql;
    {
        QSqlQuery q(connection());
        q.prepare(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type='index' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL")
                      .arg(sqlQuoteName(schema)));
        q.addBindValue(t);
        if (q.exec())
            while (q.next())
                indexSql << q.value(0).toString();
    }
    if (!keys.isEmpty())
        columns << QStringLiteral("  PRIMARY KEY (") + keys.join(u',') + u')';
    const QString temp = QStringLiteral("QVRESTRUCT_") + t;

    TTransactionScope transaction(*this);
    runSimple(QStringLiteral("CREATE TABLE %1.%2 (\n%3\n)").arg(sqlQuoteName(schema), sqlQuoteName(temp), columns.join(QStringLiteral(",\n"))));
    runSimple(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4 FROM %1.%5")
                  .arg(sqlQuoteName(schema), sqlQuoteName(temp), targetNames.join(u','), sourceExprs.join(u','), sqlQuoteName(t)));
    runSimple(QStringLiteral("DROP TABLE %1.%2").arg(sqlQuoteName(schema), sqlQuoteName(t)));
    runSimple(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(sqlQuoteName(schema), sqlQuoteName(temp), sqlQuoteName(t)));
    for (const QString &sql : indexSql) {
        // Indexes on the changed column under its old name are made for the new name.
        QString s = sql;
        if (target.Name.compare(defs[index].Name, Qt::CaseInsensitive) != 0) {
            QString out;
            for (const TSqlToken &tok : TSqlTokenizer::tokenize(s, false))
                out += ((tok.Kind == TSqlTokenKind::Word || tok.Kind == TSqlTokenKind::QuotedName)
                        && tok.value().compare(defs[index].Name, Qt::CaseInsensitive) == 0)
                           ? sqlQuoteName(target.Name)
                           : tok.Text;
            s = out;
        }
        const TSqlStatementInfo info = classifySql(s);
        if (info.qualifyPos >= 0)
            s.insert(info.qualifyPos, sqlQuoteName(schema) + u'.');
        runSimple(s);
    }
    transaction.Commit();
}

void TDatabase::DropField(const QString &table, const QString &fieldName)
{
    ExclusiveScope exclusive(*this);
    const QString t = bareTableName(table);
    QString column;
    for (const TFieldDef &def : fieldDefsOf(t))
        if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            column = def.Name;
    if (column.isEmpty())
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Feld \"%1\" nicht in Tabelle \"%2\" vorhanden.").arg(fieldName, t));

    if (driverKind() == TDriverKind::Standard) {
        // SQLite refuses to drop a column an index names: those indexes go
        // first, in the same transaction.
        prepareSql(QString());
        const QString schema = schemaOf(t);
        QStringList indexes;
        {
            QSqlQuery q(connection());
            q.prepare(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type='index' AND tbl_name = ? COLLATE NOCASE "
                                     "AND sql IS NOT NULL").arg(sqlQuoteName(schema)));
            q.addBindValue(t);
            if (!q.exec())
                raiseError(q.lastError(), t);
            while (q.next()) {
                // Named anywhere in the index: a column, an expression, the condition.
                bool afterOn = false, uses = false;
                for (const TSqlToken &tok : TSqlTokenizer::tokenize(q.value(1).toString(), false)) {
                    const bool name = tok.Kind == TSqlTokenKind::Word || tok.Kind == TSqlTokenKind::QuotedName;
                    if (name && afterOn && tok.value().compare(column, Qt::CaseInsensitive) == 0)
                        uses = true;
                    if (tok.Kind == TSqlTokenKind::Word && tok.value().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0)
                        afterOn = true;
                }
                if (uses)
                    indexes << q.value(0).toString();
            }
        }
        TTransactionScope transaction(*this);
        for (const QString &name : indexes)
            runSimple(QStringLiteral("DROP INDEX %1.%2").arg(sqlQuoteName(schema), sqlQuoteName(name)));
        runSimple(QStringLiteral("ALTER TABLE %1.%2 DROP COLUMN %3").arg(sqlQuoteName(schema), sqlQuoteName(t), sqlQuoteName(column)));
        transaction.Commit();
        return;
    }
    if (driverKind() == TDriverKind::InterBase) {
        // Firebird refuses to drop a column an index of its own names.
        QStringList indexes;
        {
            TSqlResult q = execute(QStringLiteral("SELECT DISTINCT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I "
                                                  "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                                  "LEFT JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                                  "WHERE I.RDB$RELATION_NAME = :T AND TRIM(S.RDB$FIELD_NAME) = :F "
                                                  "AND C.RDB$INDEX_NAME IS NULL"),
                                   {{QStringLiteral("T"), t.toUpper()}, {QStringLiteral("F"), column}});
            while (q.next())
                indexes << q.value(0).toString();
        }
        for (const QString &name : indexes)
            execute(QStringLiteral("DROP INDEX ") + sqlQuoteName(name), {}, false);
        execute(QStringLiteral("ALTER TABLE %1 DROP %2").arg(t.toUpper(), sqlQuoteName(column)), {}, false);
        return;
    }
    const QString name = driverKind() == TDriverKind::Postgres ? column.toLower() : column;
    execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(t, sqlQuoteName(name)), {}, false);
}
