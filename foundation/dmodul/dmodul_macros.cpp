// The placeholder expander's view of the data module: the datasets behind its
// data objects and the placeholder functions that draw counters and work on
// the datasets. The newest data module serves the expander; destroying it
// hands the expander back to the one before.
#include "foundation/dmodul/dmodul.h"

#include "documents/placeholders/macroexpand.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvfileutil.h"
#include "platform/db/field.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/scopeguard.h"

#include <algorithm>
#include <vector>

namespace {

// The live modules, newest last; the newest serves the expander.
std::vector<TDModul *> &liveModules()
{
    static std::vector<TDModul *> modules;
    return modules;
}
TDModul *macroModule = nullptr;

TDModul &module()
{
    if (!macroModule)
        throw Exception(QStringLiteral("Die Datenbanken sind nicht geöffnet."));
    return *macroModule;
}

// "table,field=value": the dataset by its table name and the pair.
struct TDataSetCall
{
    TDataSet *DataSet = nullptr;
    QString Table;
    QString Field;
    QString Value;
    bool HasPair = false;
};

TDataSetCall dataSetCall(const TMacroCall &call)
{
    TDataSetCall c;
    c.Table = call.Argument.trimmed();
    c.DataSet = module().DataSetByTableName(c.Table);
    if (!c.DataSet)
        throw Exception(QStringLiteral("Unbekannte Tabelle \"") + c.Table + u'"');
    if (call.HasModifier) {
        const qsizetype eq = call.Modifier.indexOf(u'=');
        c.Field = (eq < 0 ? call.Modifier : call.Modifier.left(eq)).trimmed();
        c.Value = eq < 0 ? QString() : call.Modifier.mid(eq + 1);
        c.HasPair = true;
    }
    return c;
}

TQuery &browsingQuery(const TDataSetCall &c)
{
    auto *query = dynamic_cast<TQuery *>(c.DataSet);
    if (!query || (query->Active() && query->State() != dsBrowse))
        throw Exception(QStringLiteral("Datenmenge ") + c.Table
                        + QStringLiteral(" ist nicht im Navigationsmodus (Daten werden gerade bearbeitet?)"));
    return *query;
}

QString readIdentNo(const TMacroCall &call)
{
    const QString name = MacroCounterName(call.Argument);
    const qint32 value = module().GetNextId(name);
    // A counter that could not be stored must not hand out a number.
    if (value < 0)
        throw Exception(QStringLiteral("Der Zähler ") + name + QStringLiteral(" konnte nicht weitergezählt werden."));
    const QString text = QString::number(value);
    return call.Modifier.isEmpty() ? text : ApplyFormatModifier(text, call.Modifier);
}

QString execSql(const TMacroCall &call)
{
    const TDataSetCall c = dataSetCall(call);
    TQuery &query = browsingQuery(c);
    // Values from records, file names and user input inside the statement
    // get their quotes doubled; the administrator's own quotes stay.
    const QString statement = MacroSqlText(call.RawModifier);
    const QStringList saved = query.SQL;
    query.Close();
    module().SearchSql.Assign(saved);
    query.SQL = QStringList{statement};
    if (statement.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        query.Open();
    } else {
        {
            const auto restore = onScopeExit([&] { query.SQL = saved; });
            query.ExecSQL();
        }
        query.Open();
    }
    MacroMonitorLog(QStringLiteral("SQL-Abfrage ausgeführt: ") + query.SQL.join(u'\n'));
    return QString();
}

QString dbSearch(const TMacroCall &call)
{
    const TDataSetCall c = dataSetCall(call);
    TQuery &query = browsingQuery(c);
    QString condition;
    if (c.HasPair)
        condition = SqlFieldCondition(*query.FieldByName(c.Field), WildcardsToSql(c.Value));
    QString table = c.Table.toUpper();
    if (table == u"DOC")
        table = QStringLiteral("DOCUMENT");
    const QStringList saved = query.SQL;
    query.Close();
    module().SearchSql.Assign(saved);
    query.SQL = QStringList{QStringLiteral("SELECT * FROM ") + table};
    if (!condition.isEmpty())
        query.SQL.append(QStringLiteral("WHERE ") + condition);
    query.Open();
    MacroMonitorLog(QStringLiteral("SQL-Abfrage ausgeführt: ") + query.SQL.join(u'\n'));
    return QString();
}

QString dbLocate(const TMacroCall &call)
{
    const TDataSetCall c = dataSetCall(call);
    if (!c.HasPair)
        throw Exception(QStringLiteral("Feldname und Wert fehlen: ") + call.Inner);
    c.DataSet->Locate(c.Field, Variant(c.Value), loCaseInsensitive);
    return QString();
}

QString dbSetField(const TMacroCall &call)
{
    const TDataSetCall c = dataSetCall(call);
    if (!c.HasPair)
        throw Exception(QStringLiteral("Feldname und Wert fehlen: ") + call.Inner);
    TDataSet &ds = *c.DataSet;
    const bool editing = ds.State() == dsEdit || ds.State() == dsInsert;
    if (!editing)
        ds.Edit();
    const auto cancel = onScopeFailure([&] {
        if (!editing && ds.State() == dsEdit)
            ds.Cancel();
    });
    ds.FieldByName(c.Field)->setAsString(c.Value);
    if (!editing)
        ds.Post();
    return QString();
}

QString dbCheckFieldValue(const TMacroCall &call)
{
    const TDataSetCall c = dataSetCall(call);
    if (!c.HasPair)
        throw Exception(QStringLiteral("Feldname und Maske fehlen: ") + call.Inner);
    QString mask = c.Value;
    mask.replace(u'_', u'?').replace(u'%', u'*');
    const QString text = c.DataSet->FieldByName(c.Field)->AsString();
    if (!WildcardMatch(text.toLower(), mask.toLower()))
        throw Exception(QStringLiteral("Das Makro wird beendet, da der aktuelle Datensatz nicht den Vorgaben entspricht"));
    return QString();
}

void registerFunctions()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterMacroFunction(QStringLiteral("readidentno"), readIdentNo);
    RegisterMacroFunction(QStringLiteral("execsql"), execSql);
    RegisterMacroFunction(QStringLiteral("dbsearch"), dbSearch);
    RegisterMacroFunction(QStringLiteral("dblocate"), dbLocate);
    RegisterMacroFunction(QStringLiteral("dbsetfield"), dbSetField);
    RegisterMacroFunction(QStringLiteral("dbcheckfieldvalue"), dbCheckFieldValue);
}

} // namespace

void TDModul::installMacroSeams()
{
    liveModules().push_back(this);
    macroModule = this;
    registerFunctions();
    if (liveModules().size() == 1)
        SetMacroDataSetLookup([](const QString &object) -> TDataSet * {
            return macroModule ? macroModule->MacroDataSetOf(object) : nullptr;
        });
}

void TDModul::removeMacroSeams()
{
    auto &modules = liveModules();
    modules.erase(std::remove(modules.begin(), modules.end(), this), modules.end());
    macroModule = modules.empty() ? nullptr : modules.back();
}

TDataSet *TDModul::MacroDataSetOf(const QString &object)
{
    const QString o = object.toLower();
    if (o == u"doc" || o == u"document")
        return &DokSQL;
    if (o == u"docvers")
        return &QueryDocVers;
    if (o == u"todo")
        return &QueryToDo;
    if (o == u"appl")
        return &ApplTable;
    if (o == u"applcmd")
        return &ApplCmdTable;
    if (o == u"fileext" || o == u"applext")
        return &FileExtTable;
    if (o == u"template")
        return &TemplateTable;
    if (o == u"prtcl")
        return &QueryDocPrtcl;
    if (o == u"docblobs") {
        // The blob row of the current document.
        TField *idField = DokSQL.Active() && !DokSQL.IsEmpty() ? DokSQL.FindField(QStringLiteral("DOCID")) : nullptr;
        if (!idField)
            return nullptr;
        OpenDocBlob(idField->AsInteger());
        return &QueryBlobs;
    }
    return nullptr;
}
