#include "platform/db/sqlstatement.h"
#include "platform/db/database.h"
#include "platform/db/datasetsql.h"
#include "platform/db/dberrors.h"
#include "platform/db/sqlitestep.h"
#include "platform/db/sqltokenizer.h"
#include "platform/db/statementlog.h"
#include <QHash>
#include <QSqlError>
#include "platform/runtime/scopeguard.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>
#include <sqlite3.h>

// ---------------------------------------------------------------------------
// TSqlResult

struct TSqlResult::Data
{
    std::shared_ptr<QSqlQuery> query;
    const TDatabase *db = nullptr;
    QString preparedSql;
    mutable std::optional<TFieldDefs> defs;
    mutable int columns = -1;
    int affected = -1;   // a statement stepped straight through SQLite: the rows it changed
};

TSqlResult::TSqlResult() : d(std::make_unique<Data>()) {}

TSqlResult::TSqlResult(std::shared_ptr<QSqlQuery> query, const TDatabase *db, QString preparedSql)
    : d(std::make_unique<Data>())
{
    d->query = std::move(query);
    d->db = db;
    d->preparedSql = std::move(preparedSql);
}

TSqlResult::~TSqlResult() = default;
TSqlResult::TSqlResult(TSqlResult &&) noexcept = default;
TSqlResult &TSqlResult::operator=(TSqlResult &&) noexcept = default;

QSqlQuery &TSqlResult::query() const
{
    if (!d->query)
        d->query = std::make_shared<QSqlQuery>();
    return *d->query;
}

bool TSqlResult::next()
{
    if (!d->query || !d->query->isActive())
        return false;
    if (d->query->next())
        return true;
    // A refused fetch is an error, not the end of the rows.
    if (d->query->lastError().isValid() && d->db)
        d->db->raiseError(d->query->lastError(), QStringLiteral("Datensätze lesen: ") + d->preparedSql.left(300));
    return false;
}

Variant TSqlResult::value(int column) const
{
    if (!d->query || column < 0 || column >= fieldCount() || !d->query->isValid())
        return Variant();
    const QVariant raw = d->query->value(column);
    if (raw.typeId() == QMetaType::QByteArray && !raw.isNull()) {
        // Text blobs (Firebird's memo columns) arrive as bytes in UTF-8.
        const TFieldDefs defs = fieldDefs();
        switch (column < defs.size() ? defs[column].DataType : ftUnknown) {
        case ftMemo: case ftFmtMemo: case ftOraClob: case ftString: case ftFixedChar: case ftWideString:
            return Variant(QString::fromUtf8(raw.toByteArray()));
        default:
            break;
        }
    }
    return Variant::fromQVariant(raw);
}

Variant TSqlResult::value(const QString &fieldName) const
{
    if (!d->query)
        return Variant();
    const QSqlRecord rec = d->query->record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return value(i);
    return Variant();
}

int TSqlResult::fieldCount() const
{
    if (!d->query)
        return 0;
    if (d->columns < 0)
        d->columns = d->query->record().count();
    return d->columns;
}

TFieldDefs TSqlResult::fieldDefs() const
{
    if (!d->query || !d->db)
        return {};
    if (d->defs)
        return *d->defs;
    TFieldDefs defs = d->db->describeResult(*d->query, d->preparedSql);
    // Servers report sizes in bytes and text blobs as blobs: the columns of a
    // one-table SELECT take the table's own definitions, as the datasets do.
    TSelectParts parts;
    if (d->db->driverKind() != TDriverKind::Standard && SplitSimpleSelect(d->preparedSql, parts)) {
        QHash<QString, TFieldDef> table;
        try {
            for (const TFieldDef &def : d->db->fieldDefsOf(parts.tableName))
                table.insert(def.Name.toUpper(), def);
        } catch (const EDatabaseError &) {
            // not a table (a view, a procedure): the reported types stand
        }
        for (TFieldDef &def : defs) {
            const auto it = table.constFind(def.Name.toUpper());
            if (it != table.constEnd() && it->DataType != ftUnknown) {
                def.DataType = it->DataType;
                def.Size = it->Size;
            }
        }
    }
    d->defs = std::move(defs);
    return *d->defs;
}

int TSqlResult::rowsAffected() const
{
    if (d->affected >= 0)
        return d->affected;
    return d->query ? d->query->numRowsAffected() : -1;
}

void TSqlResult::finish()
{
    if (d->query)
        d->query->finish();
}

// ---------------------------------------------------------------------------
// TSqlStatement

struct TSqlStatement::Data
{
    TDatabase *db = nullptr;
    QString text;          // as given, for error messages
    QString preparedSql;   // rewritten for the driver, parameters as "?"
    QStringList names;     // parameter names by position (empty names for "?")
    std::shared_ptr<QSqlQuery> query;
    QList<QVariant> values;          // bound so far, by position
    quint64 transactionSerial = 0;   // the database's when the statement was prepared
    quint64 connectionSerial = 0;    // the connection it was prepared on
};

TSqlStatement::TSqlStatement(TDatabase &db, const QString &sql, bool checkParams) : d(std::make_unique<Data>())
{
    if (!db.Connected())
        db.Open();
    d->db = &db;
    d->text = sql;
    // ":NAME" parameters become "?" marks; marks written as such have no name.
    QList<TSqlToken> tokens;
    db.prepareSql(sql, checkParams, tokens);
    for (const TSqlToken &t : tokens) {
        if (t.Kind == TSqlTokenKind::Param) {
            d->preparedSql += u'?';
            d->names.append(t.value());
            continue;
        }
        if (t.isSymbol(u'?'))
            d->names.append(QString());
        d->preparedSql += t.Text;
    }
    d->values.resize(d->names.size());
    d->query = std::make_shared<QSqlQuery>(db.connection());
    d->query->setForwardOnly(true);
    NotePrepared();
    if (!d->query->prepare(d->preparedSql))
        db.raiseError(d->query->lastError(), sql);
    d->transactionSerial = db.m_transactionSerial;
    d->connectionSerial = db.m_connectionSerial;
}

TSqlStatement::~TSqlStatement() = default;

int TSqlStatement::paramCount() const { return int(d->names.size()); }

void TSqlStatement::bindValue(int index, const QVariant &value)
{
    if (index < 0 || index >= paramCount())
        throw EDatabaseError(QStringLiteral("Parameter %1 der SQL-Anweisung nicht vorhanden.").arg(index + 1));
    d->values[index] = value;
}

void TSqlStatement::bindValue(const QString &name, const QVariant &value)
{
    bool found = false;
    for (int i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0) {
            d->values[i] = value;
            found = true;
        }
    if (!found)
        throw EDatabaseError(QStringLiteral("Parameter '%1' der SQL-Anweisung nicht gefunden.").arg(name));
}

TSqlResult TSqlStatement::execute()
{
    d->db->checkTransactionUsable();
    // Firebird binds a statement to the transaction open when it was
    // prepared; prepared outside one, it runs (the first time) in a
    // transaction of its own that commits at once. A statement prepared
    // before the transaction now open (or inside one that has ended) is
    // prepared again, with its values, so it works in the caller's.
    d->db->reopenIfLost();
    if (!d->db->Connected())
        d->db->Open();
    if (d->connectionSerial != d->db->m_connectionSerial) {
        // The connection was opened again (a server had ended it): prepared anew on it.
        d->query = std::make_shared<QSqlQuery>(d->db->connection());
        d->query->setForwardOnly(true);
        if (!d->query->prepare(d->preparedSql))
            d->db->raiseError(d->query->lastError(), d->text);
        d->transactionSerial = d->db->m_transactionSerial;
        d->connectionSerial = d->db->m_connectionSerial;
    } else if (d->db->driverKind() != TDriverKind::Standard && d->transactionSerial != d->db->m_transactionSerial) {
        d->query->finish();
        if (!d->query->prepare(d->preparedSql))
            d->db->raiseError(d->query->lastError(), d->text);
        d->transactionSerial = d->db->m_transactionSerial;
    }
    // Only the first statement of an immediate transaction fails at once.
    const auto noWaitEnd = onScopeExit([db = d->db] { db->endFirstStatementNoWait(); });
    NoteStatement(d->db, d->preparedSql);
    // On SQLite a statement without result columns (a write) is stepped
    // straight through the engine: nothing to read but the rows it changed.
    if (d->db->driverKind() == TDriverKind::Standard)
        if (sqlite3_stmt *st = sqliteStatementOf(*d->query); st && sqlite3_column_count(st) == 0) {
            d->query->finish();
            QSqlError error;
            if (sqliteRun(st, d->values, {}, &error) != SQLITE_DONE)
                d->db->raiseError(error, d->text);
            TSqlResult result;
            result.d->db = d->db;
            result.d->preparedSql = d->preparedSql;
            result.d->affected = sqlite3_changes(sqlite3_db_handle(st));
            return result;
        }
    for (int i = 0; i < d->values.size(); ++i)
        d->query->bindValue(i, d->values[i]);
    if (!d->query->exec()) {
        const QSqlError error = d->query->lastError();
        d->query->finish();
        d->db->raiseError(error, d->text);
    }
    return TSqlResult(d->query, d->db, d->preparedSql);
}
