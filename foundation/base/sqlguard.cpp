// The checks of hand-written SQL and the saved-query list lines (see sqlguard.h).
#include "foundation/base/sqlguard.h"
#include "platform/db/sqltokenizer.h"

bool SqlDeletesData(const QString &sql)
{
    for (const TSqlToken &token : TSqlTokenizer::codeTokens(sql, false))
        if (token.isWord("DELETE") || token.isWord("DROP"))
            return true;
    return false;
}

bool IsSingleSelectStatement(const QString &sql)
{
    const QList<TSqlToken> tokens = TSqlTokenizer::codeTokens(sql, false);
    if (tokens.isEmpty() || !tokens.constFirst().isWord("SELECT"))
        return false;
    bool ended = false;
    for (const TSqlToken &token : tokens) {
        if (token.isSymbol(u';'))
            ended = true;
        else if (ended)
            return false;
    }
    return true;
}

QString SqlStatementKind(const QString &sql)
{
    QString kind;
    bool atStart = true;
    for (const TSqlToken &token : TSqlTokenizer::codeTokens(sql, false)) {
        if (token.isSymbol(u';')) {
            atStart = true;
            continue;
        }
        if (!atStart)
            continue;
        atStart = false;
        if (token.Kind != TSqlTokenKind::Word)
            continue;
        if (!token.isWord("SELECT"))
            return token.Text.toUpper();
        kind = QStringLiteral("SELECT");
    }
    return kind;
}

TSqlMenuLine SplitSqlMenuLine(const QString &line)
{
    const QString separator = QStringLiteral(" | ");
    const qsizetype at = line.indexOf(separator);
    if (at < 0)
        return {QString(), line};
    return {line.left(at), line.mid(at + separator.size())};
}

QString JoinSqlMenuLine(const QString &caption, const QString &fileName)
{
    return caption + QStringLiteral(" | ") + fileName;
}

QStringList SqlTextLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}
