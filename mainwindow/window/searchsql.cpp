#include "mainwindow/window/searchsql.h"
#include "foundation/base/globals.h"
#include "platform/db/sqltokenizer.h"
#include "platform/runtime/datetime.h"

#include <QRegularExpression>
#include <QStringList>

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
    const QString and_ = QStringLiteral(" AND ");
    const bool upper = !(noUppercase && fieldName.compare(QLatin1String("NUMBER"), Qt::CaseInsensitive) == 0);

    if (text.toUpper() == QLatin1String("<<LEER>>"))
        return fieldName + equals + QuoteSqlValue(QString()) + and_;
    if (isTextType(dataType)) {
        const QString column = upper ? QStringLiteral("UPPER(") + fieldName + QLatin1Char(')') : fieldName;
        return column + notMarker + QStringLiteral(" LIKE ") + QuoteSqlValue(text.toUpper() + QLatin1Char('%')) + and_;
    }
    if (isMemoType(dataType)) {
        // The stored text is compared in capitals as well: the input alone in
        // capitals would miss every word written in small letters.
        return QStringLiteral("UPPER(") + fieldName + QLatin1Char(')') + notMarker + QStringLiteral(" LIKE ")
               + QuoteSqlValue(QLatin1Char('%') + text.toUpper() + QLatin1Char('%')) + and_;
    }
    if (isIntegerType(dataType) || isFloatType(dataType)) {
        const QString number = checkedNumber(text, isFloatType(dataType));
        if (number.isEmpty()) {
            if (error)
                *error = QStringLiteral("Datenfeld ") + fieldName + QLatin1Char('\n') + text
                         + QStringLiteral(" ist kein gültiger Zahlwert.");
            return QString();
        }
        return fieldName + equals + number + and_;
    }
    // Dates, booleans and the rest compare with the input as a quoted literal.
    return fieldName + equals + QuoteSqlValue(text) + and_;
}

QString ProjectFilter(const QString &projectPath, bool prjPreselect, bool allowAllProjects)
{
    if (!projectPath.isEmpty())
        return QStringLiteral("Project LIKE ") + QuoteSqlValue(projectPath + QLatin1Char('%'));
    if (prjPreselect && !allowAllProjects)
        return QStringLiteral("Project = ") + QuoteSqlValue(QString());
    return QString();
}

QString DateSearchTerm(const QString &fieldName, const QDate &date)
{
    return fieldName + QStringLiteral(" >= ") + QuoteSqlValue(DateToStr(DateFromQt(date)))
           + QStringLiteral(" AND ");
}

QString FinishSearchWhere(QString where)
{
    if (where.endsWith(QLatin1String(" AND ")))
        where.chop(5);
    if (where.endsWith(QLatin1String("WHERE ")))
        where.chop(6);
    return where;
}

QStringList DocumentQueryLines(const QString &where, const QString &order)
{
    QStringList lines{QStringLiteral("SELECT *"), SqlFromDocument};
    if (!where.isEmpty())
        lines << where;
    if (!order.isEmpty())
        lines << order;
    return lines;
}

bool IsRowReturningSql(const QString &sql)
{
    for (const TSqlToken &token : TSqlTokenizer::codeTokens(sql, false)) {
        if (token.isSymbol(u'('))
            continue;
        return token.isWord("SELECT") || token.isWord("WITH");
    }
    return false;
}
