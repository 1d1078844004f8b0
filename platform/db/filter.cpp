#include "platform/db/filter.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/db/sqltokenizer.h"

namespace {

struct FTok
{
    enum Kind { End, Name, Text, Number, Op, LParen, RParen, Word } kind;
    QString text;
    int pos;
};

[[noreturn]] void fail(const QString &why, int pos)
{
    throw EDatabaseError(QStringLiteral("Filterausdruck fehlerhaft (Position %1): %2").arg(pos + 1).arg(why));
}

QList<FTok> lex(const QString &s)
{
    QList<FTok> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        const int start = i;
        if (c == QLatin1Char('\'')) {
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    fail(QStringLiteral("Text ohne schließendes Hochkomma"), start);
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { v += QLatin1Char('\''); i += 2; continue; }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            out.append({FTok::Text, v, start});
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const int e = int(s.indexOf(close, i + 1));
            if (e < 0)
                fail(QStringLiteral("Feldname ohne Abschluss"), start);
            out.append({FTok::Name, s.mid(i + 1, e - i - 1), start});
            i = e + 1;
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i + 1 < n && s[i + 1].isDigit()
                                   && (out.isEmpty() || out.last().kind == FTok::Op || out.last().kind == FTok::LParen))) {
            ++i;
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.') || s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E')))
                ++i;
            out.append({FTok::Number, s.mid(start, i - start), start});
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('$') || s[i] == QLatin1Char('.')))
                ++i;
            const QString w = s.mid(start, i - start);
            const QString u = w.toUpper();
            if (u == QLatin1String("AND") || u == QLatin1String("OR") || u == QLatin1String("NOT") || u == QLatin1String("IS")
                || u == QLatin1String("NULL"))
                out.append({FTok::Word, u, start});
            else
                out.append({FTok::Name, w, start});
        } else if (c == QLatin1Char('(')) {
            out.append({FTok::LParen, c, start});
            ++i;
        } else if (c == QLatin1Char(')')) {
            out.append({FTok::RParen, c, start});
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!')) {
            QString op = c;
            ++i;
            if (i < n && (s[i] == QLatin1Char('=') || (c == QLatin1Char('<') && s[i] == QLatin1Char('>'))))
                op += s[i++];
            if (op == QLatin1String("!"))
                fail(QStringLiteral("unbekannter Operator '!'"), start);
            if (op == QLatin1String("!="))
                op = QStringLiteral("<>");
            out.append({FTok::Op, op, start});
        } else {
            fail(QStringLiteral("unerwartetes Zeichen '%1'").arg(c), start);
        }
    }
    out.append({FTok::End, QString(), int(s.size())});
    return out;
}

// Groups and NOTs nest by recursion: deeper filters are refused long before the
// stack of any thread runs out.
constexpr int kMaxFilterDepth = 200;

bool isText(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString || IsTextBlobType(t);
}

class Parser
{
public:
    Parser(const QString &text, const TFieldDefs &fields, int options)
        : m_toks(lex(text)), m_fields(fields), m_ci(options & 1), m_partial(!(options & 2))
    {
    }

    TFilterSql run()
    {
        TFilterSql out;
        if (peek().kind == FTok::End)
            return out;
        out.where = parseOr();
        if (peek().kind != FTok::End)
            fail(QStringLiteral("unerwartetes '%1'").arg(peek().text), peek().pos);
        out.params = m_params;
        return out;
    }

private:
    struct Operand
    {
        enum Kind { Field, Value, Null } kind;
        int field = -1;
        Variant value;
        int pos = 0;
    };

    const FTok &peek() const { return m_toks[m_i]; }
    FTok take() { return m_toks[m_i < m_toks.size() - 1 ? m_i++ : m_i]; }
    bool isWord(const char *w) const { return peek().kind == FTok::Word && peek().text == QLatin1String(w); }

    QString parseOr()
    {
        QString s = parseAnd();
        while (isWord("OR")) {
            take();
            s = QLatin1Char('(') + s + QLatin1String(" OR ") + parseAnd() + QLatin1Char(')');
        }
        return s;
    }
    QString parseAnd()
    {
        QString s = parseNot();
        while (isWord("AND")) {
            take();
            s = QLatin1Char('(') + s + QLatin1String(" AND ") + parseNot() + QLatin1Char(')');
        }
        return s;
    }
    QString parseNot()
    {
        if (m_depth >= kMaxFilterDepth)
            fail(QStringLiteral("mehr als %1 Klammern oder NOT ineinander").arg(kMaxFilterDepth), peek().pos);
        struct Nesting
        {
            int &depth;
            explicit Nesting(int &d) : depth(d) { ++depth; }
            ~Nesting() { --depth; }
        } nesting(m_depth);
        if (isWord("NOT")) {
            take();
            return QLatin1String("NOT (") + parseNot() + QLatin1Char(')');
        }
        if (peek().kind == FTok::LParen) {
            // A parenthesis opens a group unless it turns out to hold a term.
            take();
            QString s = parseOr();
            if (take().kind != FTok::RParen)
                fail(QStringLiteral("')' erwartet"), peek().pos);
            return s;
        }
        return parseTerm();
    }

    Operand operand()
    {
        const FTok t = take();
        Operand o;
        o.pos = t.pos;
        switch (t.kind) {
        case FTok::Name: {
            o.kind = Operand::Field;
            for (int i = 0; i < m_fields.size(); ++i)
                if (m_fields[i].Name.compare(t.text, Qt::CaseInsensitive) == 0)
                    o.field = i;
            if (o.field < 0)
                throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden.").arg(t.text));
            return o;
        }
        case FTok::Text: o.kind = Operand::Value; o.value = Variant(t.text); return o;
        case FTok::Number: {
            o.kind = Operand::Value;
            bool ok = false;
            const qint64 i = t.text.toLongLong(&ok);
            if (ok) { o.value = Variant(i); return o; }
            const double d = t.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("ungültige Zahl '%1'").arg(t.text), t.pos);
            o.value = Variant(d);
            return o;
        }
        case FTok::Word:
            if (t.text == QLatin1String("NULL")) { o.kind = Operand::Null; return o; }
            break;
        default:
            break;
        }
        fail(t.kind == FTok::End ? QStringLiteral("unerwartetes Ende") : QStringLiteral("unerwartetes '%1'").arg(t.text), t.pos);
    }

    QString column(int field) const { return sqlQuoteName(m_fields[field].Name, TQuoteName::WhenNeeded); }

    Variant typed(const Operand &v, int field)
    {
        const TFieldType t = m_fields[field].DataType;
        const auto bad = [&]() -> Variant {
            fail(QStringLiteral("'%1' passt nicht zum Feld %2").arg(v.value.toString(), m_fields[field].Name), v.pos);
        };
        switch (t) {
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        case ftFloat: case ftCurrency: case ftBCD: {
            if (v.value.isNumeric())
                return v.value;
            bool ok = false;
            QString s = v.value.toString().trimmed();
            const qint64 i = s.toLongLong(&ok);
            if (ok)
                return Variant(i);
            const double d = s.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            return ok ? Variant(d) : bad();
        }
        case ftDate: case ftTime: case ftDateTime: {
            if (v.value.isNumeric())
                return Variant::fromDate(v.value.toDouble());
            const Variant d = FieldValueFromSql(v.value.toQVariant(), t);
            return d.isNull() ? bad() : d;
        }
        case ftBoolean: {
            const Variant b = FieldValueFromSql(v.value.toQVariant(), t);
            return b.isNull() ? bad() : b;
        }
        default:
            return v.value;
        }
    }

    QString parseTerm()
    {
        Operand a = operand();
        if (isWord("IS")) {
            take();
            bool negate = false;
            if (isWord("NOT")) { take(); negate = true; }
            if (!isWord("NULL"))
                fail(QStringLiteral("NULL erwartet"), peek().pos);
            take();
            if (a.kind != Operand::Field)
                fail(QStringLiteral("Feldname erwartet"), a.pos);
            return column(a.field) + (negate ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL"));
        }
        if (peek().kind != FTok::Op)
            fail(QStringLiteral("Vergleichsoperator erwartet"), peek().pos);
        QString op = take().text;
        Operand b = operand();
        if (a.kind != Operand::Field && b.kind == Operand::Field) {
            std::swap(a, b);
            if (op == QLatin1String("<")) op = QStringLiteral(">");
            else if (op == QLatin1String(">")) op = QStringLiteral("<");
            else if (op == QLatin1String("<=")) op = QStringLiteral(">=");
            else if (op == QLatin1String(">=")) op = QStringLiteral("<=");
        }
        if (a.kind != Operand::Field)
            fail(QStringLiteral("Feldname erwartet"), a.pos);
        const QString col = column(a.field);
        const bool text = isText(m_fields[a.field].DataType);
        if (b.kind == Operand::Null || (b.kind == Operand::Value && text && b.value.toString().isEmpty()
                                        && (op == QLatin1String("=") || op == QLatin1String("<>")))) {
            // NULL and the empty text count alike.
            if (op == QLatin1String("="))
                return b.kind == Operand::Null ? col + QLatin1String(" IS NULL")
                                               : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(col);
            if (op == QLatin1String("<>"))
                return b.kind == Operand::Null ? col + QLatin1String(" IS NOT NULL")
                                               : QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(col);
            fail(QStringLiteral("NULL lässt sich nur mit = oder <> vergleichen"), b.pos);
        }
        if (b.kind == Operand::Field) {
            const QString other = column(b.field);
            if (m_ci && text)
                return QStringLiteral("UPPER(%1) %2 UPPER(%3)").arg(col, op, other);
            return QStringLiteral("%1 %2 %3").arg(col, op, other);
        }
        if (text) {
            QString v = b.value.toString();
            const bool prefix = m_partial && v.endsWith(QLatin1Char('*')) && (op == QLatin1String("=") || op == QLatin1String("<>"));
            if (prefix) {
                v.chop(1);
                QString cond;
                if (m_ci) {
                    QString pat = v.toUpper();
                    pat.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%"))
                        .replace(QLatin1Char('_'), QLatin1String("\\_"));
                    cond = QStringLiteral("UPPER(%1) LIKE ? ESCAPE '\\'").arg(col);
                    m_params << Variant(pat + QLatin1Char('%'));
                } else if (v.isEmpty()) {
                    cond = col + QLatin1String(" IS NOT NULL");
                } else {
                    cond = QStringLiteral("(%1 >= ? AND %1 < ?)").arg(col);
                    m_params << Variant(v) << Variant(v + QChar(0xFFFF));
                }
                return op == QLatin1String("=") ? cond : QStringLiteral("NOT (%1)").arg(cond);
            }
            if (m_ci) {
                m_params << Variant(v.toUpper());
                return QStringLiteral("UPPER(%1) %2 ?").arg(col, op);
            }
            m_params << Variant(v);
            return QStringLiteral("%1 %2 ?").arg(col, op);
        }
        m_params << typed(b, a.field);
        return QStringLiteral("%1 %2 ?").arg(col, op);
    }

    QList<FTok> m_toks;
    int m_i = 0;
    int m_depth = 0;
    const TFieldDefs &m_fields;
    bool m_ci, m_partial;
    QList<Variant> m_params;
};

} // namespace

TFilterSql FilterToSql(const QString &filter, const TFieldDefs &fields, int options)
{
    return Parser(filter, fields, options).run();
}
