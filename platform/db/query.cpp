#include "platform/db/query.h"
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/datasource.h"
#include "platform/db/sqltokenizer.h"
#include "platform/runtime/scopeguard.h"

#include <algorithm>

TParam *TParams::FindParam(const QString &name)
{
    for (TParam &p : m_items)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name)
{
    TParam *p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' nicht gefunden.").arg(name));
    return *p;
}

TQuery::TQuery(TDatabase *database) : TDataSet(database) {}

TQuery::~TQuery()
{
    Close();
}

TParams &TQuery::Params()
{
    const QString text = SQL.join(QLatin1Char('\n'));
    if (text == m_paramsFor && ParamCheck == m_paramsChecked)
        return m_params;
    // A changed statement gets a new list; values of names that remain stay.
    TParams fresh;
    if (ParamCheck) {
        for (const QString &name : TDatabase::paramNames(text)) {
            if (fresh.FindParam(name))
                continue;
            fresh.Add(name);
            if (TParam *old = m_params.FindParam(name))
                fresh.Items(fresh.Count() - 1) = *old;
        }
    }
    m_params = std::move(fresh);
    m_paramsFor = text;
    m_paramsChecked = ParamCheck;
    return m_params;
}

void TQuery::setDataSource(TDataSource *source)
{
    setMasterSource(source);
}

QList<Variant> TQuery::paramValues(const QStringList &names) const
{
    TQuery *self = const_cast<TQuery *>(this);
    TParams &params = self->Params();
    TDataSource *master = masterSource();
    TDataSet *masterSet = master ? master->DataSet() : nullptr;
    QList<Variant> out;
    for (const QString &n : names) {
        TParam *p = params.FindParam(n);
        Variant v = p ? p->Value : Variant();
        if (v.isEmpty() && masterSet && masterSet->Active()) {
            if (TField *f = masterSet->FindField(n))
                v = masterSet->IsEmpty() ? Variant::Null() : f->Value();
        }
        out << (v.isEmpty() ? Variant::Null() : v);
    }
    return out;
}

TCursorPlan TQuery::cursorPlan() const
{
    const QString text = SQL.join(QLatin1Char('\n'));
    // Read once: the first word, and the parameters that become "?".
    const QList<TSqlToken> tokens = TSqlTokenizer::tokenize(text, ParamCheck);
    const auto first = std::find_if(tokens.cbegin(), tokens.cend(), [](const TSqlToken &t) { return t.isCode(); });
    if (first == tokens.cend() || !(first->isWord("SELECT") || first->isWord("WITH")))
        throw EDatabaseError(QStringLiteral("Die Abfrage liefert keine Datenmenge (SELECT erwartet)."));
    TCursorPlan plan;
    plan.checkParams = ParamCheck;
    if (ParamCheck) {
        QStringList names;
        plan.sql = TDatabase::positionalSql(tokens, &names);
        plan.params = paramValues(names);
    } else {
        plan.sql = text;
    }
    return plan;
}

void TQuery::masterChanged()
{
    if (!Active())
        return;
    QStringList names;
    TDatabase::positionalSql(SQL.join(QLatin1Char('\n')), &names);
    const QString values = EncodeKeyTuple(paramValues(names));
    if (values == m_masterValues)
        return;
    m_masterValues = values;
    reopenCursor(false);
}

void TQuery::Rerun()
{
    if (!Active() || State() != dsBrowse) {
        Close();
        Open();
        return;
    }
    const auto closeOnFailure = onScopeFailure([this] { Close(); });
    if (!rerunCursor()) {
        Close();
        Open();
    }
}

void TQuery::ExecSQL()
{
    if (!Database())
        throw EDatabaseError(QStringLiteral("Der Abfrage ist keine Datenbank zugeordnet."));
    const QString text = SQL.join(QLatin1Char('\n'));
    TSqlParams params;
    if (ParamCheck) {
        QStringList names = TDatabase::paramNames(text);
        const QList<Variant> values = paramValues(names);
        for (int i = 0; i < names.size(); ++i)
            params.append({names[i], TRowCursor::bindValue(values[i], Database())});
    }
    m_rowsAffected = Database()->execute(text, params, ParamCheck).rowsAffected();
}
