#include "mainwindow/window/searchsql.h"
#include "foundation/base/globals.h"
#include "platform/db/sqltokenizer.h"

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
