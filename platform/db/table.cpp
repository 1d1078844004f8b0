#include "platform/db/table.h"
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/datasource.h"
#include "platform/db/sqltokenizer.h"
#include "platform/runtime/scopeguard.h"

namespace {
QStringList splitTableNames(const QString &list)
{
    QStringList out;
    for (const QString &s : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}
} // namespace

TTable::TTable(TDatabase *database) : TDataSet(database) {}

TTable::~TTable()
{
    Close();
}

void TTable::cursorClosed()
{
    if (m_holdsExclusive && Database())
        Database()->releaseExclusive();
    m_holdsExclusive = false;
}

void TTable::checkParamsBeforeOpen()
{
    if (TableName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Es ist kein Tabellenname angegeben."));
    if (!Database())
        throw EDatabaseError(QStringLiteral("Der Tabelle ist keine Datenbank zugeordnet."));
    if (!Database()->Connected())
        Database()->Open();
    if (!Database()->TableExists(TableName))
        throw EDBEngineError(DBIERR_NOSUCHTABLE, QStringLiteral("Tabelle '%1' existiert nicht.").arg(TableName));
    if (Exclusive && !Database()->isExclusive()) {
        Database()->acquireExclusive();
        m_holdsExclusive = true;
    }
}

TCursorPlan TTable::cursorPlan() const
{
    TCursorPlan plan;
    plan.sql = QLatin1String("SELECT * FROM ") + sqlQuoteName(TableName.trimmed(), TQuoteName::WhenNeeded);
    const QStringList order = splitTableNames(IndexFieldNames);
    if (!order.isEmpty()) {
        QStringList cols;
        for (const QString &c : order)
            cols << sqlQuoteName(c, TQuoteName::WhenNeeded);
        plan.sql += QLatin1String(" ORDER BY ") + cols.join(QLatin1String(", "));
    }
    plan.checkParams = false;
    return plan;
}

void TTable::masterConditions(QStringList &conds, QList<Variant> &params) const
{
    TDataSource *ms = masterSource();
    if (!ms || !ms->DataSet() || MasterFields.trimmed().isEmpty())
        return;
    TDataSet *master = ms->DataSet();
    const QStringList masterNames = splitTableNames(MasterFields);
    QStringList detailNames = splitTableNames(IndexFieldNames);
    if (detailNames.size() < masterNames.size())
        detailNames = masterNames;
    if (!master->Active() || master->IsEmpty() || master->State() == dsInsert) {
        conds << QStringLiteral("1 = 0");
        return;
    }
    for (int i = 0; i < masterNames.size(); ++i) {
        const Variant v = master->FieldByName(masterNames[i])->Value();
        if (v.isEmptyOrNull()) {
            conds << QStringLiteral("1 = 0");
            return;
        }
        conds << sqlQuoteName(detailNames[i], TQuoteName::WhenNeeded) + QLatin1String(" = ?");
        params << v;
    }
}

bool TTable::Exists() const
{
    if (!Database())
        return false;
    if (!Database()->Connected())
        Database()->Open();
    return Database()->TableExists(TableName);
}

void TTable::CreateTable(const TFieldDefs &defs, const QStringList &primaryKey)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Die Tabelle ist geöffnet."));
    Database()->CreateTable(TableName, defs, primaryKey);
}

void TTable::DeleteTable()
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Die Tabelle ist geöffnet."));
    Database()->DeleteTable(TableName);
}

void TTable::EmptyTable()
{
    Database()->EmptyTable(TableName);
    if (Active())
        Refresh();
}

QStringList TTable::keyFields() const
{
    QStringList keys = splitTableNames(IndexFieldNames);
    if (keys.isEmpty() && Database())
        keys = Database()->primaryKeyOf(TableName);
    if (keys.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Tabelle '%1' hat keinen Schlüssel zum Suchen.").arg(TableName));
    return keys;
}

void TTable::SetKey()
{
    keyFields();
    enterSetKey();
}

bool TTable::GotoKey()
{
    if (State() != dsSetKey)
        throw EDatabaseError(QStringLiteral("Die Tabelle ist nicht im Suchmodus."));
    const QStringList keys = keyFields();
    QList<Variant> values;
    for (const QString &k : keys)
        values << FieldByName(k)->Value();
    leaveSetKey();
    // Trailing unassigned key fields are left out of the search.
    QStringList used;
    QList<Variant> usedValues;
    for (int i = 0; i < keys.size(); ++i) {
        if (values[i].isEmpty())
            break;
        used << keys[i];
        usedValues << values[i];
    }
    if (used.isEmpty())
        return false;
    return Locate(used.join(QLatin1Char(';')), usedValues, 0);
}

bool TTable::FindKey(const QList<Variant> &values)
{
    SetKey();
    const QStringList keys = keyFields();
    {
        const auto leave = onScopeFailure([this] { leaveSetKey(); });
        for (int i = 0; i < values.size() && i < keys.size(); ++i)
            FieldByName(keys[i])->setValue(values[i]);
    }
    return GotoKey();
}
