#include "sqllikerange.h"
#include "sqlitefuncs.h"
#include "sqltokenizer.h"
#include <QHash>
#include <algorithm>
#include <QList>

QString likeFixedPrefix(const QString &pattern, QChar escape)
{
    // As the engine's LIKE reads a pattern: an escape character before any
    // character makes it literal; one at the very end is a literal itself.
    QString prefix;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!escape.isNull() && c == escape && i + 1 < pattern.size()) {
            prefix += pattern[++i];
            continue;
        }
        if (c == u'%' || c == u'_')
            break;
        prefix += c;
    }
    return prefix;
}

namespace {

bool isAnyWord(const TSqlToken &t, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (t.isWord(w))
            return true;
    return false;
}

// Tokens after which a condition starts on its own: nothing before binds
// more strongly than LIKE.
bool opensCondition(const QList<TSqlToken> &c, int k)
{
    if (k == 0)
        return true;
    const TSqlToken &t = c[k - 1];
    if (t.isSymbol(u'(') || t.isSymbol(u','))
        return true;
    if (t.isWord("NOT"))
        return !(k >= 2 && c[k - 2].isWord("IS"));   // "x IS NOT UPPER(...)" compares first
    if (isAnyWord(t, {"OR", "WHERE", "ON", "HAVING", "WHEN", "THEN", "ELSE"}))
        return true;
    if (!t.isWord("AND"))
        return false;
    // "x BETWEEN a AND UPPER(col) LIKE ...": this AND belongs to BETWEEN.
    int depth = 0;
    for (int j = k - 2; j >= 0; --j) {
        if (c[j].isSymbol(u')')) {
            ++depth;
        } else if (c[j].isSymbol(u'(')) {
            if (depth-- == 0)
                return true;
        } else if (depth == 0) {
            if (c[j].isWord("BETWEEN"))
                return false;
            if (c[j].isSymbol(u',') || isAnyWord(c[j], {"AND", "OR", "WHERE", "ON", "HAVING", "WHEN", "THEN", "ELSE"}))
                return true;
        }
    }
    return true;
}

// Tokens before which a condition ends: nothing after binds more strongly.
bool closesCondition(const QList<TSqlToken> &c, int k)
{
    if (k >= c.size())
        return true;
    const TSqlToken &t = c[k];
    return t.isSymbol(u')') || t.isSymbol(u',') || t.isSymbol(u';')
           || isAnyWord(t, {"AND", "OR", "ORDER", "GROUP", "LIMIT", "HAVING", "UNION", "EXCEPT", "INTERSECT", "THEN",
                            "ELSE", "END", "WINDOW"});
}

struct TRangeTerm
{
    int first = 0;   // code token of UPPER
    int last = 0;    // code token of the pattern (or the escape character)
    QString range;   // " AND qv_upper(col) >= ... )"
};

} // namespace

QString addUpperLikeRanges(const QString &sql, bool checkParams, const TUpperIndexLookup &upperIndexed)
{
    if (!upperIndexed || !sql.contains(QLatin1String("LIKE"), Qt::CaseInsensitive))
        return sql;
    QList<TSqlToken> tokens = TSqlTokenizer::tokenize(sql, checkParams);
    if (!addUpperLikeRanges(tokens, upperIndexed))
        return sql;
    return joinSqlTokens(tokens);
}

bool addUpperLikeRanges(QList<TSqlToken> &tokens, const TUpperIndexLookup &upperIndexed)
{
    if (!upperIndexed || std::none_of(tokens.cbegin(), tokens.cend(), [](const TSqlToken &t) { return t.isWord("LIKE"); }))
        return false;
    QList<TSqlToken> c;
    QList<int> tokenOf;   // index in tokens of each code token
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].isCode()) {
            c << tokens[i];
            tokenOf << i;
        }
    QHash<QString, bool> indexed;
    QList<TRangeTerm> terms;
    for (int k = 0; k + 5 < c.size(); ++k) {
        if (!c[k].isWord("UPPER") || !c[k + 1].isSymbol(u'(')
            || (c[k + 2].Kind != TSqlTokenKind::Word && c[k + 2].Kind != TSqlTokenKind::QuotedName)
            || !c[k + 3].isSymbol(u')') || !c[k + 4].isWord("LIKE") || c[k + 5].Kind != TSqlTokenKind::String)
            continue;
        int last = k + 5;
        QChar escape;
        if (last + 2 < c.size() && c[last + 1].isWord("ESCAPE")) {
            if (c[last + 2].Kind != TSqlTokenKind::String || c[last + 2].value().size() != 1)
                continue;
            escape = c[last + 2].value().at(0);
            last += 2;
        }
        if (!opensCondition(c, k) || !closesCondition(c, last + 1))
            continue;
        const QString low = likeFixedPrefix(c[k + 5].value(), escape);
        if (low.isEmpty())
            continue;
        const QString column = c[k + 2].value();
        const auto known = indexed.constFind(column.toUpper());
        const bool hasIndex = known != indexed.constEnd() ? *known : upperIndexed(column);
        indexed.insert(column.toUpper(), hasIndex);
        if (!hasIndex)
            continue;
        const QString value = QLatin1String(kUpperIndexFunction) + u'(' + c[k + 2].Text + u')';
        QString range = QLatin1String(" AND ") + value + QLatin1String(" >= ") + TSqlTokenizer::quote(low, u'\'');
        if (const QString high = prefixUpperBound(low); !high.isEmpty())
            range += QLatin1String(" AND ") + value + QLatin1String(" < ") + TSqlTokenizer::quote(high, u'\'');
        terms << TRangeTerm{k, last, range + u')'};
        k = last;
    }
    // The opening bracket joins the text of UPPER, the range the text of the
    // pattern: each a whole bracketed term with the words between them.
    for (const TRangeTerm &term : terms) {
        tokens[tokenOf[term.first]].Text.prepend(u'(');
        tokens[tokenOf[term.last]].Text += term.range;
    }
    return !terms.isEmpty();
}
