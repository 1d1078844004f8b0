#include "batchmove.h"
#include "dberrors.h"
#include "sqlitestep.h"
#include "sqlrewrite.h"
#include "sqltokenizer.h"
#include "transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <sqlite3.h>

namespace {

bool isDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }
bool isStringType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString; }

// Table files keep dates as ISO text with "T", as the datasets write them.
QVariant storedDate(const QDateTime &dt, TDriverKind kind)
{
    if (kind != TDriverKind::Standard)
        return dt;
    return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The value converted for the destination column; problem set when it does
// not fit without loss.
QVariant convertValue(const QVariant &v, const TFieldDef &dest, TDriverKind destKind, bool *problem)
{
    if (v.isNull())
        return v;
    if (isStringType(dest.DataType)) {
        const QString s = v.toString();
        if (dest.Size > 0 && s.size() > dest.Size)
            *problem = true;
        return s;
    }
    if (isDateType(dest.DataType)) {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
            if (!dt.isValid()) {
                *problem = true;
                return {};
            }
            return storedDate(dt, destKind);
        }
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return storedDate(v.toDateTime(), destKind);
        return v;
    }
    switch (dest.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok) {
            const double d = v.toDouble(&ok);
            if (ok && d == double(qlonglong(d)))
                return qlonglong(d);
            *problem = true;
            return {};
        }
        if (dest.DataType == ftSmallint && (n < -32768 || n > 32767))
            *problem = true;
        return n;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            *problem = true;
        return d;
    }
    default:
        return v;
    }
}


using TColumnPairs = QList<QPair<TFieldDef, int>>;

struct MoveCounts
{
    int moved = 0, keyViolations = 0, problems = 0;
};

// A value the common way needs no conversion for: ASCII text of a text
// column into a text column (its trailing blanks dropped, as readValue drops
// them), or a whole number into a whole-number column. False for every other
// value, which goes through readValue and convertValue.
bool bindPlainValue(sqlite3_stmt *insert, int parameter, sqlite3_stmt *row, int column, TFieldType sourceType,
                    const TFieldDef &dest, bool &problem)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_TEXT: {
        if (!isStringType(sourceType) || !isStringType(dest.DataType))
            return false;
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        int bytes = sqlite3_column_bytes(row, column);
        if (!text || !sqliteAsciiText(text, bytes))
            return false;
        while (bytes > 0 && text[bytes - 1] == ' ')
            --bytes;
        if (dest.Size > 0 && bytes > dest.Size)
            problem = true;
        return sqlite3_bind_text(insert, parameter, text, bytes, SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case SQLITE_INTEGER: {
        const TFieldType t = dest.DataType;
        if (t != ftInteger && t != ftWord && t != ftAutoInc && t != ftLargeint && t != ftSmallint)
            return false;
        const sqlite3_int64 n = sqlite3_column_int64(row, column);
        if (t == ftSmallint && (n < -32768 || n > 32767))
            problem = true;
        return sqlite3_bind_int64(insert, parameter, n) == SQLITE_OK;
    }
    default:
        return false;
    }
}

// The rows of the source statement into the prepared insert straight through
// SQLite, when both databases are table files: the same values, conversions
// and counts as the driver's way, without a QVariant for every value where
// none is needed. False (nothing moved) when either side cannot go this way.
// isKeyViolation: whether a failed insert broke a key, as the engine's
// errors tell.
bool moveRowsDirect(const QSqlDatabase &source, const QString &sourceSql, const TFieldDefs &srcDefs, QSqlQuery &insert,
                    const TColumnPairs &pairs, const std::function<bool(const QSqlError &)> &isKeyViolation,
                    MoveCounts &counts)
{
    sqlite3_stmt *const ins = sqliteStatementOf(insert);
    if (!ins || sqlite3_bind_parameter_count(ins) != pairs.size())
        return false;
    QSqlQuery select(source);
    select.setForwardOnly(true);
    if (!select.prepare(sourceSql))
        return false;
    sqlite3_stmt *const src = sqliteStatementOf(select);
    if (!src || sqlite3_column_count(src) != srcDefs.size())
        return false;
    QList<QVariant> values;
    values.reserve(pairs.size());
    // As the driver's way: a failing read of the source ends the move.
    sqliteStepAll(src, [&](sqlite3_stmt *row) {
        bool problem = false, plain = true;
        for (int k = 0; k < pairs.size() && plain; ++k)
            plain = bindPlainValue(ins, k + 1, row, pairs[k].second, srcDefs[pairs[k].second].DataType, pairs[k].first,
                                   problem);
        if (!plain) {
            problem = false;
            sqlite3_clear_bindings(ins);
            values.clear();
            for (const auto &[destDef, column] : pairs) {
                const QVariant raw = TDatabase::readValue(sqliteColumnValue(row, column), srcDefs[column].DataType);
                values << convertValue(raw, destDef, TDriverKind::Standard, &problem);
            }
            if (!problem && sqliteBindValues(ins, values) != SQLITE_OK)
                problem = true;
        }
        if (problem) {
            sqlite3_clear_bindings(ins);
            ++counts.problems;
            return;
        }
        QSqlError error;
        if (sqliteStepAll(ins, {}, &error) == SQLITE_DONE) {
            ++counts.moved;
        } else if (isKeyViolation(error)) {
            ++counts.keyViolations;
        } else {
            ++counts.problems;
        }
    });
    return true;
}

} // namespace

void TBatchMove::Execute()
{
    MovedCount = KeyViolCount = ProblemCount = 0;
    if (!SourceDatabase || !DestinationDatabase)
        throw EDatabaseError(QStringLiteral("Batch-Verschiebung: Quelle oder Ziel fehlt."));
    if (!SourceDatabase->Connected())
        SourceDatabase->Open();
    if (!DestinationDatabase->Connected())
        DestinationDatabase->Open();

    const bool isStatement = Source.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    const QString sourceSql =
        isStatement ? Source : QStringLiteral("SELECT * FROM ") + sqlQuoteName(bareTableName(Source), TQuoteName::WhenNeeded);
    QSqlQuery src = SourceDatabase->executeQuery(sourceSql, {}, false);
    TFieldDefs srcDefs = SourceDatabase->describeResult(SourceDatabase->prepareSql(sourceSql, false), src.record());
    // Qt's driver gives the names without their quotation marks: the
    // engine's own names, as the table's description and its mappings have
    // them (another program's column "Kunde ""A""").
    if (sqlite3_stmt *stmt = SourceDatabase->driverKind() == TDriverKind::Standard ? sqliteStatementOf(src) : nullptr)
        for (int i = 0; i < srcDefs.size() && i < sqlite3_column_count(stmt); ++i)
            if (const char *name = sqlite3_column_name(stmt, i))
                srcDefs[i].Name = QString::fromUtf8(name);
    const QString destTable = bareTableName(Destination);

    if (Mode == batCopy) {
        if (DestinationDatabase->TableExists(destTable))
            DestinationDatabase->DeleteTable(destTable);
        const QStringList key = isStatement ? QStringList() : SourceDatabase->primaryKeyOf(Source);
        TFieldDefs defs = srcDefs;
        for (TFieldDef &d : defs)
            if (d.DataType == ftUnknown)
                d.DataType = ftString, d.Size = 254;
        DestinationDatabase->CreateTable(destTable, defs, key);
    }
    const TFieldDefs destDefs = DestinationDatabase->fieldDefsOf(destTable);

    // Pairs of (destination column, source column index).
    TColumnPairs pairs;
    auto sourceIndex = [&](const QString &name) {
        for (int i = 0; i < srcDefs.size(); ++i)
            if (srcDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    auto destDef = [&](const QString &name) -> const TFieldDef * {
        for (const TFieldDef &d : destDefs)
            if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &d;
        return nullptr;
    };
    if (Mappings.isEmpty()) {
        for (const TFieldDef &d : destDefs) {
            const int i = sourceIndex(d.Name);
            if (i >= 0)
                pairs.append({d, i});
        }
    } else {
        for (const QString &m : Mappings) {
            const QString destName = m.section(u'=', 0, 0).trimmed();
            const QString srcName = m.contains(u'=') ? m.section(u'=', 1).trimmed() : destName;
            const TFieldDef *d = destDef(destName);
            const int i = sourceIndex(srcName);
            if (!d || i < 0)
                throw EDBEngineError(DBIERR_GENERAL,
                                     QStringLiteral("Batch-Verschiebung: Feld \"%1\" der Zuordnung nicht gefunden.").arg(!d ? destName : srcName));
            pairs.append({*d, i});
        }
    }
    if (pairs.isEmpty())
        return;

    QStringList names, marks;
    for (const auto &p : pairs) {
        names << sqlQuoteName(p.first.Name);
        marks << QStringLiteral("?");
    }
    const QString insertSql = DestinationDatabase->prepareSql(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(destTable, names.join(u','), marks.join(u',')), false);

    TTransactionScope transaction(*DestinationDatabase);
    QSqlQuery insert(DestinationDatabase->connection());
    if (!insert.prepare(insertSql))
        DestinationDatabase->raiseError(insert.lastError(), insertSql);
    if (SourceDatabase->driverKind() == TDriverKind::Standard && DestinationDatabase->driverKind() == TDriverKind::Standard) {
        src.finish();
        const auto isKeyViolation = [](const QSqlError &e) {
            return TDatabase::engineErrors(TDriverKind::Standard, e).first().ErrorCode == DBIERR_KEYVIOL;
        };
        if (MoveCounts counts; moveRowsDirect(SourceDatabase->connection(), SourceDatabase->prepareSql(sourceSql, false), srcDefs,
                                              insert, pairs, isKeyViolation, counts)) {
            MovedCount = counts.moved;
            KeyViolCount = counts.keyViolations;
            ProblemCount = counts.problems;
            transaction.Commit();
            return;
        }
        src = SourceDatabase->executeQuery(sourceSql, {}, false);
    }
    while (src.next()) {
        bool problem = false;
        for (int k = 0; k < pairs.size(); ++k) {
            const QVariant raw = TDatabase::readValue(src.value(pairs[k].second), srcDefs[pairs[k].second].DataType);
            insert.bindValue(k, convertValue(raw, pairs[k].first, DestinationDatabase->driverKind(), &problem));
        }
        if (problem) {
            ++ProblemCount;
            continue;
        }
        if (insert.exec()) {
            ++MovedCount;
        } else {
            const QList<TDBError> errors = TDatabase::engineErrors(DestinationDatabase->driverKind(), insert.lastError());
            if (errors.first().ErrorCode == DBIERR_KEYVIOL)
                ++KeyViolCount;
            else
                ++ProblemCount;
        }
    }
    transaction.Commit();
}
