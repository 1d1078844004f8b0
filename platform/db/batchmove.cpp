#include "batchmove.h"
#include "sqlrewrite.h"
#include "sqltokenizer.h"
#include <QDateTime>
#include "transaction.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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
    const QString sourceSql = isStatement ? Source : QStringLiteral("SELECT * FROM ") + bareTableName(Source);
    QSqlQuery src = SourceDatabase->executeQuery(sourceSql, {}, false);
    const TFieldDefs srcDefs = SourceDatabase->describeResult(SourceDatabase->prepareSql(sourceSql, false), src.record());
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
    QList<QPair<TFieldDef, int>> pairs;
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
