#include "foundation/dmodul/docsearch.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmshared.h"
#include "platform/db/dberrors.h"
#include "platform/runtime/datetime.h"

#include <QRegularExpression>

namespace {

bool isTextType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString;
}

bool isMemoType(TFieldType type) { return type == ftMemo || type == ftFmtMemo; }

bool isIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

bool isFloatType(TFieldType type) { return type == ftFloat || type == ftCurrency || type == ftBCD; }

// Only plain numbers reach the SQL unquoted: digits with an optional sign and,
// for floats, one decimal point or comma (written as a point).
QString checkedNumber(const QString &input, bool allowDecimals)
{
    static const QRegularExpression integer(QStringLiteral("^\\s*([-+]?\\d{1,18})\\s*$"));
    static const QRegularExpression decimal(QStringLiteral("^\\s*([-+]?(\\d+([.,]\\d*)?|[.,]\\d+))\\s*$"));
    const QRegularExpressionMatch m = (allowDecimals ? decimal : integer).match(input);
    if (!m.hasMatch())
        return QString();
    QString number = m.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    return number;
}

const QString kAnd = QStringLiteral(" AND ");

} // namespace

QString FieldSearchTerm(const QString &fieldName, TFieldType dataType, const QString &input, bool noUppercase,
                        QString *error)
{
    if (input.isEmpty())
        return QString();
    QString text = input;
    const bool negated = text.startsWith(QLatin1Char('!'));
    if (negated)
        text.remove(0, 1);
    const QString notMarker = negated ? QStringLiteral(" NOT") : QString();
    const QString equals = negated ? QStringLiteral(" != ") : QStringLiteral(" = ");
    const bool upper = !(noUppercase && fieldName.compare(QLatin1String("NUMBER"), Qt::CaseInsensitive) == 0);

    if (text.toUpper() == QLatin1String("<<LEER>>"))
        return fieldName + equals + QuoteSqlValue(QString()) + kAnd;
    if (isTextType(dataType)) {
        const QString column = upper ? QStringLiteral("UPPER(") + fieldName + QLatin1Char(')') : fieldName;
        return column + notMarker + QStringLiteral(" LIKE ") + QuoteSqlValue(text.toUpper() + QLatin1Char('%')) + kAnd;
    }
    if (isMemoType(dataType)) {
        // The stored text is compared in capitals as well: the input alone in
        // capitals would miss every word written in small letters.
        return QStringLiteral("UPPER(") + fieldName + QLatin1Char(')') + notMarker + QStringLiteral(" LIKE ")
               + QuoteSqlValue(QLatin1Char('%') + text.toUpper() + QLatin1Char('%')) + kAnd;
    }
    if (isIntegerType(dataType) || isFloatType(dataType)) {
        const QString number = checkedNumber(text, isFloatType(dataType));
        if (number.isEmpty()) {
            if (error)
                *error = QStringLiteral("Datenfeld ") + fieldName + QLatin1Char('\n') + text
                         + QStringLiteral(" ist kein gültiger Zahlwert.");
            return QString();
        }
        return fieldName + equals + number + kAnd;
    }
    // Dates, booleans and the rest compare with the input as a quoted literal.
    return fieldName + equals + QuoteSqlValue(text) + kAnd;
}

QString ProjectCondition(const QString &projectPath, bool onlyWithoutProject)
{
    if (!projectPath.isEmpty()) {
        // The path is matched as written: its "%" and "_" are no wildcards,
        // and its backslashes (which PostgreSQL's LIKE takes as its escape
        // character) are plain characters beside an escape character of our own.
        QString prefix;
        for (const QChar c : projectPath) {
            if (c == u'!' || c == u'%' || c == u'_')
                prefix += u'!';
            prefix += c;
        }
        return QStringLiteral("Project LIKE ") + QuoteSqlValue(prefix + QLatin1Char('%')) + QStringLiteral(" ESCAPE '!'");
    }
    if (onlyWithoutProject)
        return QStringLiteral("Project = ") + QuoteSqlValue(QString());
    return QString();
}

QString DateSearchTerm(const QString &fieldName, const QDate &date)
{
    return fieldName + QStringLiteral(" >= ") + QuoteSqlValue(DateToStr(DateFromQt(date))) + kAnd;
}

QString FinishSearchWhere(QString where)
{
    if (where.endsWith(kAnd))
        where.chop(5);
    if (where.endsWith(QLatin1String("WHERE ")))
        where.chop(6);
    return where;
}

TSearchWhere BuildSearchWhere(const TDocumentSearch &search, const TSearchSources &sources)
{
    TSearchWhere out;
    QString where = QStringLiteral("WHERE ");
    const QString words = search.FullTextWords.trimmed();
    if (!words.isEmpty())
        where += sources.fullTextCondition(WildcardsToSql(words)) + kAnd;
    for (const TSearchCondition &c : search.Conditions) {
        if (c.Field.isEmpty())
            continue;
        switch (c.Operator) {
        case TSearchOperator::Typed: {
            const TFieldType type = sources.fieldType(c.Field);
            if (type == ftUnknown)
                throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden.").arg(c.Field));
            QString error;
            where += FieldSearchTerm(c.Field, type, WildcardsToSql(c.Text), sources.noUppercase, &error);
            if (!error.isEmpty())
                out.Errors << error;
            break;
        }
        case TSearchOperator::FromDate:
            where += DateSearchTerm(c.Field, c.Date);
            break;
        case TSearchOperator::Ticked: {
            const TFieldType type = sources.fieldType(c.Field);
            if (type == ftUnknown)
                break;   // a box of a field the query does not have
            if (const QString condition = SqlBooleanCondition(c.Field, type, true); !condition.isEmpty())
                where += condition + kAnd;
            break;
        }
        case TSearchOperator::CurrentUser:
            where += QStringLiteral("UPPER(") + c.Field + QStringLiteral(") = ") + QuoteSqlValue(c.Text.toUpper()) + kAnd;
            break;
        }
    }
    if (const QString project = ProjectCondition(search.Project, search.OnlyWithoutProject); !project.isEmpty())
        where += project + kAnd;
    out.Where = FinishSearchWhere(where);
    return out;
}
