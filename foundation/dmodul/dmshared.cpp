#include "foundation/dmodul/dmshared.h"
#include "platform/runtime/paths.h"

#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/session.h"
#include "platform/db/sqltokenizer.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/textcodec.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QKeySequence>
#include <QMenu>

namespace {

constexpr int HelpContextReservedWords = 5046;

bool inList(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isNumericType(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint:
        return true;
    default:
        return false;
    }
}

bool isStringType(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString;
}

// A number as the user may type it: digits with an optional sign and one
// decimal point or comma.
bool looksLikeNumber(const QString &value)
{
    const QString v = value.trimmed();
    bool ok = false;
    v.toDouble(&ok);
    if (!ok)
        QString(v).replace(u',', u'.').toDouble(&ok);
    if (!ok)
        return false;
    for (QChar c : v)
        if (!(c.isDigit() || c == u'-' || c == u'+' || c == u'.' || c == u','))
            return false;   // no exponents, "inf" or "nan"
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// SQL

QString SqlFieldCondition(const TField &field, const QString &value)
{
    const QString name = field.FieldName();
    // A German decimal comma ("1,5", "5,") is written as a decimal point.
    if (isNumericType(field.DataType()) && looksLikeNumber(value))
        return name + u'=' + value.trimmed().replace(u',', u'.');
    const bool isString = isStringType(field.DataType());
    const QString left = isString ? QStringLiteral("UPPER(") + name + u')' : name;
    const QString right = isString ? value.toUpper() : value;
    const bool wildcards = value.contains(u'_') || value.contains(u'%');
    return left + (wildcards ? QStringLiteral(" LIKE ") : QStringLiteral("=")) + QuoteSqlValue(right);
}

QString SqlBooleanCondition(const TField &field, bool state)
{
    return SqlBooleanCondition(field.FieldName(), field.DataType(), state);
}

QString SqlBooleanCondition(const QString &name, TFieldType type, bool state)
{
    if (isStringType(type))
        return name + QStringLiteral(" = ") + QuoteSqlValue(state ? QStringLiteral("T") : QStringLiteral("F"));
    if (type == ftBoolean)
        return name + QStringLiteral(" = ") + QuoteSqlValue(state ? QStringLiteral("True") : QStringLiteral("False"));
    try {
        WriteErrorLog(QStringLiteral("Das logische Feld ") + name + QStringLiteral(" muss vom Typ BOOLEAN oder CHAR(1) sein."));
    } catch (const Exception &) {
    }
    return QString();
}

QString SqlDayCondition(const QString &column, const QDate &day)
{
    // ISO dates: every engine reads them, and the embedded tables compare
    // their ISO text with them.
    const QString from = QuoteSqlValue(day.toString(Qt::ISODate));
    const QString to = QuoteSqlValue(day.addDays(1).toString(Qt::ISODate));
    return u'(' + column + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") + column + QStringLiteral(" < ") + to + u')';
}

QString WildcardsToSql(const QString &pattern)
{
    QString result = pattern;
    result.replace(u'*', u'%');
    result.replace(u'?', u'_');
    return result;
}

QString ExtractWhereClause(const QString &sql)
{
    const QList<TSqlToken> tokens = TSqlTokenizer::codeTokens(sql, false);
    int depth = 0;
    int start = -1;
    for (int i = 0; i < tokens.size(); ++i) {
        const TSqlToken &t = tokens[i];
        if (t.isSymbol(u'(')) {
            ++depth;
            continue;
        }
        if (t.isSymbol(u')')) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth > 0 || t.Kind != TSqlTokenKind::Word)
            continue;
        const TSqlToken *next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        if (start < 0) {
            if (t.isWord("WHERE"))
                start = t.Pos;
            continue;
        }
        const bool ends = t.isWord("HAVING") || t.isWord("UNION") || t.isWord("PLAN") || t.isWord("SELECT")
            || t.isWord("FROM") || t.isWord("WHERE")
            || (t.isWord("GROUP") && next && next->isWord("BY"))
            || (t.isWord("ORDER") && next && next->isWord("BY"))
            || (t.isWord("FOR") && next && next->isWord("UPDATE"));
        if (ends)
            return sql.mid(start, t.Pos - start).trimmed();
    }
    return start < 0 ? QString() : sql.mid(start).trimmed();
}

// ---------------------------------------------------------------------------
// Columns and records

bool IsDocumentBaseField(const QString &name)
{
    if (inList(name, {"APPLNAME", "DOCTYPE", "CATEGORY", "CREATEDATE", "DOCID", "DV", "EDITDATE", "FILENAME",
                      "LASTREMARK", "NAME", "NOTE", "NUMBER", "PRIVAT", "PROJECT", "RTFTEXT", "STATE", "TEMPLATE",
                      "USERNAME", "SYNCDOCID"}))
        return true;
    return CurrCfg.FtiCreateMode == 2 && name.compare(QLatin1String("FTIUPDATE"), Qt::CaseInsensitive) == 0;
}

bool IsSystemDocumentField(const QString &name)
{
    return inList(name, {"FILENAME", "USERNAME", "CREATEDATE", "EDITDATE", "DOCID", "DOCTYPE", "FTIUPDATE"});
}

bool IsCopyableField(const QString &name)
{
    return !inList(name, {"DOCID", "DOCTYPE", "CREATEDATE", "EDITDATE", "FILENAME", "RTFTEXT", "USERNAME"});
}

bool IsTextField(const TField &field)
{
    const TFieldType t = field.DataType();
    return t == ftMemo || t == ftFmtMemo || (isStringType(t) && field.Size() > 1);
}

bool IsNullOrZero(const TField &field)
{
    try {
        if (field.IsNull())
            return true;
        const QString text = field.AsString();
        if (text.isEmpty())
            return true;
        return field.AsLargeInt() == 0;
    } catch (const std::exception &) {
        return true;
    }
}

bool IsValidIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool IsSqlReservedWord(const QString &word, bool withExtra)
{
    if (withExtra && inList(word, {"RTFTEXT", "DOCIMAGE"}))
        return true;
    const QString fileName = ShareFolder() + QStringLiteral("sqlres.txt");   // shipped with the program
    QString text;
    try {
        if (!QFile::exists(fileName))
            throw EInOutError(fileName);
        text = ReadTextFile(fileName);
    } catch (const Exception &) {
        MessageDlg(QStringLiteral("Datei \"sqlres.txt\" nicht gefunden. Es kann nicht geprüft werden, ob \"") + word
                       + QStringLiteral("\" ein reserviertes Wort in der SQL-Syntax ist!"),
                   mtWarning, TMsgDlgButtons{mbOK, mbHelp}, HelpContextReservedWords);
        try {
            WriteErrorLog(QStringLiteral("Datei \"") + fileName + QStringLiteral("\" nicht gefunden."));
        } catch (const Exception &) {
        }
        return false;
    }
    const QString wanted = word.trimmed();
    for (const QString &line : text.split(u'\n'))
        if (!wanted.isEmpty() && line.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ReadRecordValues(TDataSet &query, TStringList &values, bool allFields)
{
    for (int i = 0; i < query.FieldCount(); ++i) {
        TField *f = query.Fields(i);
        if (!allFields && !IsCopyableField(f->FieldName()))
            continue;
        try {
            if (f->IsNull())
                continue;
            values.SetValue(f->FieldName(), f->AsString());
        } catch (const std::exception &) {
            values.SetValue(f->FieldName(), QString());   // removes the entry
        }
    }
}

void WriteRecordValues(TDataSet &query, const TStringList &values, bool allFields, bool includeEmpty)
{
    bool startedEdit = false;
    for (int i = 0; i < values.Count(); ++i) {
        const QString name = values.Names(i);
        if (name.isEmpty())
            continue;
        TField *f = query.FindField(name);
        if (!f || (!allFields && !IsCopyableField(name)))
            continue;
        const QString value = values.ValueFromIndex(i);
        if (value.isEmpty() && !includeEmpty)
            continue;
        if (query.State() == dsBrowse) {
            query.Edit();
            startedEdit = true;
        }
        f->setAsString(value);
    }
    if (startedEdit)
        query.Post();
}

void CopyMatchingFields(TDataSet &source, TDataSet &target, const QString &skipField)
{
    for (int i = 0; i < source.FieldCount(); ++i) {
        TField *from = source.Fields(i);
        if (from->DataType() == ftAutoInc || from->FieldName().compare(skipField, Qt::CaseInsensitive) == 0)
            continue;
        TField *to = target.FindField(from->FieldName());
        if (to && to->DataType() != ftAutoInc)
            to->setValue(from->Value());
    }
}

// ---------------------------------------------------------------------------
// Engine

void ListDatabaseDrivers(QStringList &strings, TSession *session)
{
    strings = (session ? *session : TSession::Default()).GetDriverNames();
}

void GetDriverParams(const QString &driverName, bool withPassword, QStringList &strings, TSession *session)
{
    strings.clear();
    strings = (session ? *session : TSession::Default()).GetDriverParams(driverName);
    if (withPassword)
        strings << QStringLiteral("PASSWORD=");
}

// ---------------------------------------------------------------------------
// Files and lists

void WriteIniString(const QString &fileName, const QString &section, const QString &key, const QString &value)
{
    TIniFile ini(fileName);
    ini.WriteString(section, key, value);
}

QList<TListFileEntry> ReadListFile(const QString &fileName, bool trimLines)
{
    if (!QFile::exists(fileName))
        throw EInOutError(QStringLiteral("Datei \"") + fileName + QStringLiteral("\" nicht gefunden."));
    const QString text = ReadTextFile(fileName);
    QList<TListFileEntry> entries;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (trimLines)
            line = line.trimmed();
        if (line.trimmed().isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype sep = line.indexOf(QLatin1String(" | "));
        if (sep < 0)
            entries.append({line, QString()});
        else
            entries.append({line.left(sep), line.mid(sep + 3)});
    }
    return entries;
}

void LoadMenuFromListFile(QMenu &menu, int keepCount, const QString &fileName,
                          const std::function<void(QAction &)> &onClick, bool shortcuts)
{
    const QList<TListFileEntry> entries = ReadListFile(fileName, false);
    const QList<QAction *> actions = menu.actions();
    for (int i = std::max(0, keepCount); i < actions.size(); ++i) {
        menu.removeAction(actions[i]);
        if (actions[i]->parent() == &menu)
            delete actions[i];
    }
    int n = 0;
    for (const TListFileEntry &e : entries) {
        QAction *a = new QAction(e.Caption, &menu);
        a->setStatusTip(e.Value);
        a->setData(e.Value);
        if (shortcuts && n < 9)
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + n)));
        if (onClick)
            QObject::connect(a, &QAction::triggered, a, [a, onClick] { onClick(*a); });
        menu.addAction(a);
        ++n;
    }
}
