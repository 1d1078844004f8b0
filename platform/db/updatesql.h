#pragma once
// TUpdateSQL: the statements that write a dataset's cached changes back to an
// SQL server. ":NAME" is the new value of field NAME, ":OLD_NAME" the value the
// row had when it was read.
#include "platform/db/dataset.h"
#include <QStringList>

class TUpdateSQL
{
public:
    explicit TUpdateSQL(TDataSet *dataSet = nullptr) : m_dataSet(dataSet) {}

    QStringList ModifySQL;
    QStringList InsertSQL;
    QStringList DeleteSQL;
    QStringList &SQL(TUpdateKind kind);

    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *dataSet);

    // Runs the statement of kind for the dataset's current record (new values
    // from its fields, old values as read).
    void Apply(TUpdateKind kind);
    void ExecSQL(TUpdateKind kind) { Apply(kind); }

private:
    friend class TDataSet;
    // Raises EDBEngineError (record changed by another user) when a modify or
    // delete statement finds no row.
    void applyUpdate(TUpdateKind kind, const QList<Variant> &oldValues, const QList<Variant> &newValues);

    TDataSet *m_dataSet = nullptr;
};
