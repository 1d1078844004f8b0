#pragma once
// TQuery: a dataset over an SQL statement given as a list of lines, with
// ":NAME" parameters (unless ParamCheck is off, when colons are plain text).
// A plain one-table SELECT is read lazily and, with RequestLive, is editable:
// posts write straight to the table. DataSource makes the query a detail:
// parameters without a value of their own take the master's field of the
// same name, and the query follows the master's current record.
#include "platform/db/dataset.h"
#include <QStringList>

class TDataSource;

class TParam
{
public:
    explicit TParam(QString name = {}) : Name(std::move(name)) {}
    QString Name;
    Variant Value;                   // Empty: not assigned
    TFieldType DataType = ftUnknown;
    bool IsNull() const { return Value.isEmptyOrNull(); }
    void Clear() { Value = Variant::Null(); }
    QString AsString() const { return Value.isEmptyOrNull() ? QString() : Value.toString(); }
    void setAsString(const QString &s) { Value = Variant(s); DataType = ftString; }
    void setAsInteger(qint64 v) { Value = Variant(v); DataType = ftInteger; }
    void setAsFloat(double v) { Value = Variant(v); DataType = ftFloat; }
    void setAsDateTime(double v) { Value = Variant::fromDate(v); DataType = ftDateTime; }
    void setAsBoolean(bool v) { Value = Variant(v); DataType = ftBoolean; }
};

class TParams
{
public:
    int Count() const { return int(m_items.size()); }
    TParam &Items(int i) { return m_items[i]; }
    const TParam &Items(int i) const { return m_items[i]; }
    TParam *FindParam(const QString &name);
    TParam &ParamByName(const QString &name);     // raises when missing
    void Clear() { m_items.clear(); }
    void Add(const QString &name) { m_items.push_back(TParam(name)); }

private:
    std::vector<TParam> m_items;
};

class TQuery : public TDataSet
{
public:
    explicit TQuery(TDatabase *database = nullptr);
    ~TQuery() override;

    QStringList SQL;
    bool ParamCheck = true;
    bool RequestLive = false;

    TParams &Params();                            // follows the current SQL text
    TParam &ParamByName(const QString &name) { return Params().ParamByName(name); }
    int ParamCount() { return Params().Count(); }

    TDataSource *DataSource() const { return masterSource(); }
    void setDataSource(TDataSource *source);

    void ExecSQL();                               // runs a statement that returns no rows
    // Runs the statement in SQL again (its text changed) on the open query:
    // where it gives the columns it gave before, the fields stay and the
    // links hear of a changed dataset (as after a new filter), not of a
    // closed and an opened one; BeforeOpen and AfterOpen run as at an
    // opening. Otherwise, and while a row is edited, the query is closed and
    // opened; a closed query is opened. A statement that fails leaves the
    // query closed.
    void Rerun();
    int RowsAffected() const { return m_rowsAffected; }
    void Prepare() { Params(); m_prepared = true; }
    void UnPrepare() { m_prepared = false; }
    bool Prepared() const { return m_prepared; }

protected:
    TCursorPlan cursorPlan() const override;
    bool isLive() const override { return RequestLive; }
    void masterChanged() override;

private:
    QList<Variant> paramValues(const QStringList &names) const;

    TParams m_params;
    QString m_paramsFor;                          // SQL text the parameter list was built from
    bool m_paramsChecked = true;
    int m_rowsAffected = -1;
    bool m_prepared = false;
    QString m_masterValues;
};
