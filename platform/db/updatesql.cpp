#include "platform/db/updatesql.h"
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"

QStringList &TUpdateSQL::SQL(TUpdateKind kind)
{
    switch (kind) {
    case ukModify: return ModifySQL;
    case ukInsert: return InsertSQL;
    case ukDelete: break;
    }
    return DeleteSQL;
}

void TUpdateSQL::setDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    if (dataSet && dataSet->UpdateObject() != this)
        dataSet->setUpdateObject(this);
}

void TUpdateSQL::Apply(TUpdateKind kind)
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("Dem Aktualisierungsobjekt ist keine Datenmenge zugeordnet."));
    QList<Variant> oldValues, newValues;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        oldValues << m_dataSet->Fields(i)->OldValue();
        newValues << m_dataSet->Fields(i)->Value();
    }
    applyUpdate(kind, oldValues, newValues);
}

void TUpdateSQL::applyUpdate(TUpdateKind kind, const QList<Variant> &oldValues, const QList<Variant> &newValues)
{
    TDatabase *db = m_dataSet ? m_dataSet->Database() : nullptr;
    if (!db)
        throw EDatabaseError(QStringLiteral("Dem Aktualisierungsobjekt ist keine Datenbank zugeordnet."));
    const QString text = SQL(kind).join(QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Für diese Änderung ist keine SQL-Anweisung zum Aktualisieren angegeben."));
    TSqlParams params;
    for (const QString &name : TDatabase::paramNames(text)) {
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const QString fieldName = old ? name.mid(4) : name;
        TField *f = m_dataSet->FindField(fieldName);
        if (!f)
            throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden.").arg(fieldName));
        Variant v = old ? oldValues.value((f->FieldNo() - 1)) : newValues.value((f->FieldNo() - 1));
        if (!old && v.isEmpty())
            v = oldValues.value((f->FieldNo() - 1));
        params.append({name, TRowCursor::bindValue(v, db)});
    }
    if (db->execute(text, params, true).rowsAffected() == 0 && kind != ukInsert)
        throw EDBEngineError(DBIERR_RECCHANGED, QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert."));
}
