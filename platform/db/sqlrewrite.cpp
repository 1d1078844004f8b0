#include "sqlrewrite.h"
#include "sqlrewritecolumns.h"
#include "sqltokenizer.h"
#include <QDate>
#include <QRegularExpression>

QString bareTableName(const QString &name)
{
    QString n = name;
    const int slash = int(std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\')));
    const bool lookedLikeFile = slash >= 0 || n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
        || n.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive);
    if (!lookedLikeFile)
        return name;
    if (slash >= 0)
        n = n.mid(slash + 1);
    const int dot = int(n.lastIndexOf(u'.'));
    if (dot > 0) {
        const QString ext = n.mid(dot + 1).toUpper();
        if (ext == QLatin1String("DB") || ext == QLatin1String("DBF"))
            n.truncate(dot);
    }
    return n;
}

QString isoFromLocaleDateLiteral(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,2})([./])(\\d{1,2})\\2(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    int day = m.captured(1).toInt(), month = m.captured(3).toInt();
    if (m.captured(2) == QLatin1String("/"))
        std::swap(day, month);
    const QDate d(m.captured(4).toInt(), month, day);
    if (!d.isValid())
        return {};
    // Always with the time, as the tables store date values: a date alone is
    // midnight, so it compares equal with a stored date of that day.
    int h = 0, mi = 0, s = 0;
    if (m.capturedLength(5) > 0) {
        h = m.captured(5).toInt();
        mi = m.captured(6).toInt();
        s = m.capturedLength(7) > 0 ? m.captured(7).toInt() : 0;
        if (h > 23 || mi > 59 || s > 59)
            return {};
    }
    return d.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral("T%1:%2:%3").arg(h, 2, 10, QChar(u'0')).arg(mi, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
}

namespace {

bool isPlainIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    return re.match(s).hasMatch();
}

bool isComparison(const TSqlToken &t)
{
    if (t.Kind != TSqlTokenKind::Symbol)
        return t.isWord("LIKE");
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"), QStringLiteral("<="),
                                    QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("!=")};
    return ops.contains(t.Text);
}

bool isColumnName(const TSqlToken &t)
{
    return t.Kind == TSqlTokenKind::Word || t.Kind == TSqlTokenKind::QuotedName;
}

// "INSERT ... (c1, c2, ...) VALUES (v1, v2, ...)": the column a literal
// (code token k) of the value list goes into; empty without a column list.
QString insertedColumn(const QList<TSqlToken> &c, int k)
{
    int depth = 0, position = 0, j = k - 1;
    for (; j >= 0; --j) {
        if (c[j].isSymbol(u')'))
            ++depth;
        else if (c[j].isSymbol(u'(') && depth-- == 0)
            break;
        else if (depth == 0 && c[j].isSymbol(u','))
            ++position;
    }
    if (j < 2 || !c[j - 1].isWord("VALUES") || !c[j - 2].isSymbol(u')'))
        return QString();
    QStringList columns;
    int i = j - 3;
    for (; i >= 0 && !c[i].isSymbol(u'('); --i)
        if (isColumnName(c[i]))
            columns.prepend(c[i].value());
    return position < columns.size() ? columns.at(position) : QString();
}

// The column a string literal (code token k) is compared with: "col op lit",
// "lit op col", "col BETWEEN lit AND lit", "col [NOT] IN (lit, ...)",
// or the column of an INSERT's value list it goes into; empty when the
// literal stands elsewhere (a function argument, a value list without columns).
QString comparedColumn(const QList<TSqlToken> &c, int k)
{
    auto nameAt = [&](int i) { return i >= 0 && i < c.size() && isColumnName(c[i]) ? c[i].value() : QString(); };
    if (k >= 2 && isComparison(c[k - 1]))
        return nameAt(k - 2);
    if (k + 2 < c.size() && isComparison(c[k + 1]))
        return nameAt(k + 2);
    if (k >= 2 && c[k - 1].isWord("BETWEEN"))
        return nameAt(k - 2);
    if (k >= 4 && c[k - 1].isWord("AND") && c[k - 3].isWord("BETWEEN"))
        return nameAt(k - 4);
    int j = k - 1;
    while (j >= 0 && (c[j].isSymbol(u',') || c[j].Kind == TSqlTokenKind::String))
        --j;
    if (j >= 2 && c[j].isSymbol(u'(') && c[j - 1].isWord("IN"))
        return c[j - 2].isWord("NOT") ? nameAt(j - 3) : nameAt(j - 2);
    return insertedColumn(c, k);
}

} // namespace

void rewriteStandardSql(QList<TSqlToken> &tokens, const TColumnKindLookup &columnKind)
{
    QList<TSqlToken> code;
    for (const TSqlToken &t : tokens)
        if (t.isCode())
            code.append(t);
    int codeIndex = -1;
    for (TSqlToken &t : tokens) {
        if (t.isCode())
            ++codeIndex;
        if (t.Kind == TSqlTokenKind::QuotedName) {
            const QString name = t.value();
            const QString bare = bareTableName(name);
            if (bare != name) {
                if (isPlainIdentifier(bare)) {
                    t.Kind = TSqlTokenKind::Word;
                    t.Text = bare;
                } else {
                    t.Text = TSqlTokenizer::quote(bare, u'"');
                }
            }
        } else if (t.Kind == TSqlTokenKind::String) {
            const QString iso = isoFromLocaleDateLiteral(t.value());
            // A literal compared with a column that holds no dates is text
            // (a document named "31.12.2023").
            const auto kind = iso.isEmpty() || !columnKind ? TColumnKind::Unknown
                                                           : columnKind(comparedColumn(code, codeIndex));
            if (!iso.isEmpty() && kind != TColumnKind::Other)
                t.Text = u'\'' + iso + u'\'';
        }
    }
}

QString rewriteStandardSql(const QString &sql, bool checkParams, const TColumnKindLookup &columnKind)
{
    QList<TSqlToken> tokens = TSqlTokenizer::tokenize(sql, checkParams);
    rewriteStandardSql(tokens, columnKind);
    return joinSqlTokens(tokens);
}

QString rewriteStandardSql(const QString &sql, bool checkParams)
{
    return rewriteStandardSql(sql, checkParams, TColumnKindLookup());
}

namespace {

// A statement's tokens, the indexes of its code tokens, and the texts of all
// tokens, which a rewrite changes before joining them again.
struct TokenTexts
{
    TokenTexts(const QString &sql, bool checkParams) : tokens(TSqlTokenizer::tokenize(sql, checkParams))
    {
        texts.reserve(tokens.size());
        for (int i = 0; i < tokens.size(); ++i) {
            if (tokens[i].isCode())
                code.append(i);
            texts.append(tokens[i].Text);
        }
    }
    const TSqlToken &codeToken(int c) const { return tokens[code[c]]; }
    // At code token c: "BLOB ( n , k )" -> 5, "BLOB ( n )" -> 3, "BLOB" -> 0
    // (the code tokens after the word); -1 when there is no BLOB.
    int blobLength(int c) const
    {
        if (!codeToken(c).isWord("BLOB"))
            return -1;
        const auto is = [&](int k, auto test) { return c + k < code.size() && test(codeToken(c + k)); };
        const auto open = [](const TSqlToken &t) { return t.isSymbol(u'('); };
        const auto close = [](const TSqlToken &t) { return t.isSymbol(u')'); };
        const auto comma = [](const TSqlToken &t) { return t.isSymbol(u','); };
        const auto number = [](const TSqlToken &t) { return t.Kind == TSqlTokenKind::Number; };
        if (!is(1, open) || !is(2, number))
            return 0;
        if (is(3, comma) && is(4, number) && is(5, close))
            return 5;
        return is(3, close) ? 3 : 0;
    }
    QString text() const { return texts.join(QString()); }

    QList<TSqlToken> tokens;
    QList<int> code;
    QList<QString> texts;
};

// Words that end an ORDER BY list.
bool endsOrderList(const TSqlToken &t)
{
    for (const char *w : {"LIMIT", "OFFSET", "FETCH", "FOR", "ROWS", "UNION", "EXCEPT", "INTERSECT", "PLAN"})
        if (t.isWord(w))
            return true;
    return t.isSymbol(u';');
}

// ORDER BY items without NULLS get the order of the other engines: empty
// values first ascending, last descending. ASCENDING and DESCENDING are
// written as PostgreSQL knows them.
void orderNullsAsElsewhere(const QList<TSqlToken> &tokens, const QList<int> &code, QList<QString> &texts)
{
    for (int c = 0; c + 1 < code.size(); ++c) {
        if (!tokens[code[c]].isWord("ORDER") || !tokens[code[c + 1]].isWord("BY"))
            continue;
        int depth = 0;
        int itemEnd = -1;   // code index of the current item's last token
        bool desc = false, hasNulls = false;
        const auto closeItem = [&] {
            if (itemEnd >= 0 && !hasNulls)
                texts[code[itemEnd]] += desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
            itemEnd = -1;
            desc = hasNulls = false;
        };
        int k = c + 2;
        for (; k < code.size(); ++k) {
            const TSqlToken &t = tokens[code[k]];
            if (depth == 0 && (t.isSymbol(u')') || endsOrderList(t)))
                break;
            if (t.isSymbol(u'('))
                ++depth;
            else if (t.isSymbol(u')'))
                --depth;
            if (depth == 0 && t.isSymbol(u',')) {
                closeItem();
                continue;
            }
            if (depth == 0 && (t.isWord("DESC") || t.isWord("DESCENDING"))) {
                desc = true;
                texts[code[k]] = QStringLiteral("DESC");
            } else if (depth == 0 && t.isWord("ASCENDING")) {
                texts[code[k]] = QStringLiteral("ASC");
            } else if (depth == 0 && t.isWord("NULLS")) {
                hasNulls = true;
            }
            itemEnd = k;
        }
        closeItem();
        c = k - 1;
    }
}

} // namespace

QString rewriteInterBaseSql(const QString &sql, bool checkParams)
{
    TokenTexts r(sql, checkParams);
    for (int c = 0; c < r.code.size(); ++c)
        if (r.blobLength(c) == 5 && r.codeToken(c + 4).Text.toInt() > 1)
            r.texts[r.code[c + 4]] = QStringLiteral("0");
    return r.text();
}

QString rewritePostgresSql(const QString &sql, bool checkParams)
{
    TokenTexts r(sql, checkParams);
    for (int c = 0; c < r.code.size(); ++c) {
        const TSqlToken &t = r.codeToken(c);
        if (t.Kind == TSqlTokenKind::QuotedName) {
            const QString bare = bareTableName(t.value());
            r.texts[r.code[c]] = isPlainIdentifier(bare) ? bare : TSqlTokenizer::quote(bare, u'"');
            continue;
        }
        const int length = r.blobLength(c);
        if (length < 0)
            continue;
        const int subType = length == 5 ? r.codeToken(c + 4).Text.toInt() : 0;
        r.texts[r.code[c]] = subType == 1 || subType == 3 ? QStringLiteral("TEXT") : QStringLiteral("BYTEA");
        if (length > 0)
            for (int i = r.code[c] + 1; i <= r.code[c + length]; ++i)
                r.texts[i].clear();
        c += length;
    }
    orderNullsAsElsewhere(r.tokens, r.code, r.texts);
    return r.text();
}

TSqlStatementInfo classifySql(const QString &sql)
{
    TSqlStatementInfo info;
    const QList<TSqlToken> t = TSqlTokenizer::codeTokens(sql, false);
    auto nameAt = [&](int i) -> QString {
        if (i >= t.size())
            return {};
        if (t[i].Kind != TSqlTokenKind::Word && t[i].Kind != TSqlTokenKind::QuotedName)
            return {};
        return bareTableName(t[i].value());
    };
    auto qualified = [&](int i) { return i + 1 < t.size() && t[i + 1].isSymbol(u'.'); };
    if (t.size() < 3)
        return info;
    if (t[0].isWord("CREATE") && t[1].isWord("TABLE")) {
        info.kind = TSqlStatementInfo::CreateTable;
        info.table = nameAt(2);
        info.qualifyPos = qualified(2) ? -1 : t[2].Pos;
    } else if (t[0].isWord("DROP") && t[1].isWord("TABLE")) {
        info.kind = TSqlStatementInfo::DropTable;
        info.table = nameAt(2);
    } else if (t[0].isWord("ALTER") && t[1].isWord("TABLE")) {
        info.kind = TSqlStatementInfo::AlterTable;
        info.table = nameAt(2);
    } else if (t[0].isWord("DROP") && t[1].isWord("INDEX")) {
        info.kind = TSqlStatementInfo::DropIndex;
        info.index = nameAt(2);
        info.qualifyPos = qualified(2) ? -1 : t[2].Pos;
    } else if (t[0].isWord("CREATE")) {
        int i = 1;
        if (t[i].isWord("UNIQUE") || t[i].isWord("ASCENDING") || t[i].isWord("DESCENDING") || t[i].isWord("ASC")
            || t[i].isWord("DESC"))
            ++i;
        if (i < t.size() && t[i].isWord("INDEX")) {
            ++i;
            if (i + 1 < t.size() && t[i].isWord("IF") && t[i + 1].isWord("NOT"))
                i += 3;
            info.kind = TSqlStatementInfo::CreateIndex;
            info.index = nameAt(i);
            info.qualifyPos = (i < t.size() && !qualified(i)) ? t[i].Pos : -1;
            for (int j = i; j + 1 < t.size(); ++j)
                if (t[j].isWord("ON")) {
                    info.table = nameAt(j + 1);
                    break;
                }
        }
    }
    return info;
}
