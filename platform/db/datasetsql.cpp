#include "platform/db/datasetsql.h"
#include "platform/db/sqltokenizer.h"

namespace {

struct Token
{
    enum Kind { Word, Quoted, String, Number, Symbol, Param } kind;
    QString text;
    int start, end;      // range in the source
    int depth;           // parenthesis depth
};

// The code tokens of the shared tokenizer with their parenthesis depth.
QList<Token> codeTokensWithDepth(const QList<TSqlToken> &tokens)
{
    QList<Token> out;
    int depth = 0;
    for (const TSqlToken &t : tokens) {
        if (!t.isCode())
            continue;
        Token::Kind k = Token::Symbol;
        switch (t.Kind) {
        case TSqlTokenKind::Word: k = Token::Word; break;
        case TSqlTokenKind::QuotedName: k = Token::Quoted; break;
        case TSqlTokenKind::String: k = Token::String; break;
        case TSqlTokenKind::Number: k = Token::Number; break;
        case TSqlTokenKind::Param: k = Token::Param; break;
        default: break;
        }
        if (t.isSymbol(QLatin1Char(')')))
            depth = std::max(0, depth - 1);
        out.append({k, t.Text, t.Pos, t.Pos + t.Length, depth});
        if (t.isSymbol(QLatin1Char('(')))
            ++depth;
    }
    return out;
}

bool isWord(const Token &t, const char *w)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

QString unquote(const QString &name)
{
    if (name.size() >= 2 && name[0] == QLatin1Char('"'))
        return name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return name;
}

} // namespace

bool SplitSimpleSelect(const QString &sql, TSelectParts &parts)
{
    return SplitSimpleSelect(sql, TSqlTokenizer::tokenize(sql, true), parts);
}

bool SplitSimpleSelect(const QString &sql, const QList<TSqlToken> &tokens, TSelectParts &parts)
{
    const QList<Token> t = codeTokensWithDepth(tokens);
    if (t.isEmpty() || !isWord(t[0], "SELECT"))
        return false;
    static const char *const forbidden[] = {"DISTINCT", "FIRST", "SKIP", "JOIN", "GROUP", "HAVING", "UNION",
                                            "INTERSECT", "EXCEPT", "LIMIT", "OFFSET", "ROWS", "FETCH",
                                            "PLAN", "FOR", "INTO", "WINDOW"};
    int from = -1, where = -1, order = -1;
    for (int i = 1; i < t.size(); ++i) {
        if (t[i].depth != 0)
            continue;
        for (const char *f : forbidden)
            if (isWord(t[i], f) && !isWord(t[i - 1], "NULLS"))   // NULLS FIRST is no row limit
                return false;
        if (t[i].kind == Token::Symbol && t[i].text == QLatin1String(";") && i != t.size() - 1)
            return false;
        // An aggregate in the select list gives one row for the whole table,
        // never a row per key.
        if (from < 0 && t[i].kind == Token::Word && i + 1 < t.size() && t[i + 1].text == QLatin1String("(")) {
            for (const char *f : {"COUNT", "MAX", "MIN", "SUM", "AVG", "LIST"})
                if (isWord(t[i], f))
                    return false;
        }
        if (isWord(t[i], "FROM") && from < 0) from = i;
        else if (isWord(t[i], "WHERE") && where < 0 && from >= 0) where = i;
        else if (isWord(t[i], "ORDER") && order < 0 && from >= 0) {
            if (i + 1 >= t.size() || !isWord(t[i + 1], "BY"))
                return false;
            order = i;
        }
    }
    if (from < 0 || (where >= 0 && order >= 0 && order < where))
        return false;
    int end = int(t.size());
    if (t.last().kind == Token::Symbol && t.last().text == QLatin1String(";"))
        --end;
    const int fromEnd = where >= 0 ? where : (order >= 0 ? order : end);
    // FROM: one name with an optional alias.
    const int nFrom = fromEnd - from - 1;
    if (nFrom < 1 || nFrom > 3)
        return false;
    const Token &table = t[from + 1];
    if (table.kind != Token::Word && table.kind != Token::Quoted)
        return false;
    parts = TSelectParts();
    parts.tableRef = table.text;
    parts.tableName = unquote(table.text);
    if (nFrom == 2) {
        if (t[from + 2].kind != Token::Word && t[from + 2].kind != Token::Quoted) return false;
        parts.alias = t[from + 2].text;
    } else if (nFrom == 3) {
        if (!isWord(t[from + 2], "AS") || (t[from + 3].kind != Token::Word && t[from + 3].kind != Token::Quoted)) return false;
        parts.alias = t[from + 3].text;
    }
    parts.selectList = sql.mid(t[0].end, t[from].start - t[0].end).trimmed();
    if (where >= 0) {
        const int wEnd = order >= 0 ? t[order].start : (end < t.size() ? t[end].start : int(sql.size()));
        parts.where = sql.mid(t[where].end, wEnd - t[where].end).trimmed();
        if (parts.where.isEmpty())
            return false;
    }
    if (order >= 0) {
        int i = order + 2;
        while (i < end) {
            int j = i;
            while (j < end && !(t[j].depth == 0 && t[j].kind == Token::Symbol && t[j].text == QLatin1String(",")))
                ++j;
            if (j == i)
                return false;
            int exprEnd = j;
            // Empty values placed as the cursor places them (first ascending,
            // last descending) may be named; another place may not.
            int nullsLast = -1;
            if (exprEnd - i >= 3 && isWord(t[exprEnd - 2], "NULLS")
                && (isWord(t[exprEnd - 1], "FIRST") || isWord(t[exprEnd - 1], "LAST"))) {
                nullsLast = isWord(t[exprEnd - 1], "LAST") ? 1 : 0;
                exprEnd -= 2;
            }
            bool desc = false;
            if (isWord(t[exprEnd - 1], "DESC") || isWord(t[exprEnd - 1], "DESCENDING")) { desc = true; --exprEnd; }
            else if (isWord(t[exprEnd - 1], "ASC") || isWord(t[exprEnd - 1], "ASCENDING")) { --exprEnd; }
            if (nullsLast >= 0 && nullsLast != int(desc))
                return false;
            if (exprEnd <= i)
                return false;
            for (int k = i; k < exprEnd; ++k)
                if (isWord(t[k], "NULLS") || isWord(t[k], "COLLATE"))
                    return false;
            if (exprEnd - i == 1 && t[i].kind == Token::Number)
                return false;   // positional item
            parts.orderItems << sql.mid(t[i].start, t[exprEnd - 1].end - t[i].start);
            parts.orderDesc << desc;
            i = j + 1;
        }
        if (parts.orderItems.isEmpty())
            return false;
    }
    return true;
}
