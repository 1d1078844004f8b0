#pragma once
// TTable: a dataset over one whole table, ordered by IndexFieldNames (else by
// the row identity), editable unless ReadOnly. MasterSource/MasterFields make
// it a detail: it shows the rows whose IndexFieldNames columns equal the
// master's MasterFields. Table-level work (exists, create, delete, empty,
// exclusive use) is delegated to the database.
#include "platform/db/dataset.h"
#include <QStringList>

class TDataSource;

class TTable : public TDataSet
{
public:
    explicit TTable(TDatabase *database = nullptr);
    ~TTable() override;

    QString TableName;
    QString IndexFieldNames;                      // "A;B": the order and the detail key
    QString MasterFields;                         // "A;B": the master's fields
    bool ReadOnly = false;
    bool Exclusive = false;                       // open only when nobody else is connected

    TDataSource *MasterSource() const { return masterSource(); }
    void setMasterSource(TDataSource *source) { TDataSet::setMasterSource(source); }

    bool Exists() const;
    void CreateTable(const TFieldDefs &defs, const QStringList &primaryKey = {});
    void DeleteTable();
    void EmptyTable();

    // Searching by the key fields (IndexFieldNames, else the primary key):
    // SetKey enters the set-key state, the fields take the searched values,
    // GotoKey moves to the first matching row.
    void SetKey();
    bool GotoKey();
    bool FindKey(const QList<Variant> &values);

protected:
    TCursorPlan cursorPlan() const override;
    bool isLive() const override { return !ReadOnly; }
    void masterConditions(QStringList &conds, QList<Variant> &params) const override;
    void checkParamsBeforeOpen() override;
    void cursorClosed() override;

private:
    QStringList keyFields() const;
    bool m_holdsExclusive = false;
};
