#include "sqltokenizer.h"

#include <atomic>

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$' || c == u'#';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// End of a quoted run starting at i (the opening quote); doubled quotes stay
// inside. An unterminated run ends with the text.
int quotedEnd(const QString &s, int i, QChar q)
{
    int j = i + 1;
    while (j < s.size()) {
        if (s[j] == q) {
            if (j + 1 < s.size() && s[j + 1] == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return int(s.size());
}

QString unquote(const QString &t, QChar q)
{
    if (t.size() < 1 || t[0] != q)
        return t;
    QString inner = t.mid(1);
    if (inner.endsWith(q))
        inner.chop(1);
    return inner.replace(QString(2, q), QString(q));
}

} // namespace

QString TSqlToken::value() const
{
    switch (Kind) {
    case TSqlTokenKind::QuotedName:
        return unquote(Text, u'"');
    case TSqlTokenKind::String:
        return unquote(Text, u'\'');
    case TSqlTokenKind::Param: {
        const QString name = Text.mid(1);
        return name.startsWith(u'"') ? unquote(name, u'"') : name;
    }
    default:
        return Text;
    }
}

bool TSqlToken::isWord(const char *upperKeyword) const
{
    return Kind == TSqlTokenKind::Word && Text.compare(QLatin1String(upperKeyword), Qt::CaseInsensitive) == 0;
}

namespace {
std::atomic<qint64> tokenized{0};
}

qint64 TSqlTokenizer::tokenizedCount() { return tokenized.load(std::memory_order_relaxed); }

QList<TSqlToken> TSqlTokenizer::tokenize(const QString &s, bool checkParams)
{
    tokenized.fetch_add(1, std::memory_order_relaxed);
    QList<TSqlToken> out;
    const int n = int(s.size());
    int i = 0;
    auto push = [&](TSqlTokenKind kind, int end) {
        out.append(TSqlToken{kind, i, end - i, s.mid(i, end - i)});
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c.isSpace()) {
            int j = i + 1;
            while (j < n && s[j].isSpace())
                ++j;
            push(TSqlTokenKind::Blank, j);
        } else if (c == u'-' && next == u'-') {
            int j = i + 2;
            while (j < n && s[j] != u'\n')
                ++j;
            push(TSqlTokenKind::Comment, j);
        } else if (c == u'/' && next == u'*') {
            const int j = s.indexOf(QLatin1String("*/"), i + 2);
            push(TSqlTokenKind::Comment, j < 0 ? n : j + 2);
        } else if (c == u'\'') {
            push(TSqlTokenKind::String, quotedEnd(s, i, u'\''));
        } else if (c == u'"') {
            push(TSqlTokenKind::QuotedName, quotedEnd(s, i, u'"'));
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                int k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            push(TSqlTokenKind::Number, j);
        } else if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            push(TSqlTokenKind::Word, j);
        } else if (c == u':' && checkParams && (isWordStart(next) || next.isDigit() || next == u'"')) {
            int j;
            if (next == u'"') {
                j = quotedEnd(s, i + 1, u'"');
            } else {
                j = i + 1;
                while (j < n && isWordChar(s[j]))
                    ++j;
            }
            push(TSqlTokenKind::Param, j);
        } else {
            static const char *pairs[] = {"<=", ">=", "<>", "!=", "||", "::"};
            int len = 1;
            for (const char *p : pairs)
                if (c == QLatin1Char(p[0]) && next == QLatin1Char(p[1]))
                    len = 2;
            push(TSqlTokenKind::Symbol, i + len);
        }
    }
    return out;
}

QList<TSqlToken> TSqlTokenizer::codeTokens(const QString &sql, bool checkParams)
{
    QList<TSqlToken> all = tokenize(sql, checkParams);
    all.removeIf([](const TSqlToken &t) { return !t.isCode(); });
    return all;
}

QString joinSqlTokens(QList<TSqlToken> &tokens)
{
    QString out;
    for (TSqlToken &t : tokens) {
        t.Pos = int(out.size());
        t.Length = int(t.Text.size());
        out += t.Text;
    }
    return out;
}

QString TSqlTokenizer::quote(const QString &text, QChar q)
{
    QString t = text;
    t.replace(QString(q), QString(2, q));
    return q + t + q;
}

QString sqlQuoteName(const QString &name, TQuoteName when)
{
    if (when == TQuoteName::WhenNeeded) {
        // A plain name: an ASCII letter or underscore, then letters, digits,
        // underscores and dollars.
        const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
        bool plain = !name.isEmpty() && letter(name.front().unicode());
        for (qsizetype i = 1; plain && i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            plain = letter(c) || (c >= u'0' && c <= u'9') || c == u'$';
        }
        if (plain)
            return name;
    }
    return TSqlTokenizer::quote(name, u'"');
}
