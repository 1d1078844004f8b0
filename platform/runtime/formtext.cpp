// Form text: tokenizer, parser, writer and the property values.
#include "platform/runtime/formtext.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// ---- tokens ------------------------------------------------------------------------

struct Token
{
    enum Kind { tkEnd, tkIdent, tkInteger, tkString, tkSymbol, tkFloat };
    Kind kind = tkEnd;
    QString text;
    QChar symbol;   // of a symbol token, which has no text
    long long number = 0;
    double real = 0;
    int line = 1;
};

class Tokenizer
{
public:
    explicit Tokenizer(const QString &text) : m_text(text) {}

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        tokens.reserve(size_t(m_text.size() / 8));
        for (;;) {
            skipSpace();
            Token t;
            t.line = m_line;
            if (m_pos >= m_text.size()) {
                tokens.push_back(t);
                return tokens;
            }
            const QChar c = m_text[m_pos];
            if (c.isLetter() || c == QLatin1Char('_')) {
                t.kind = Token::tkIdent;
                const qsizetype start = m_pos;
                while (m_pos < m_text.size()
                       && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_') || m_text[m_pos] == QLatin1Char('.')))
                    ++m_pos;
                t.text = m_text.mid(start, m_pos - start);
            } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
                t.kind = Token::tkInteger;
                const qsizetype start = m_pos++;
                skipDigits();
                // A fraction or an exponent makes a floating-point number.
                if (m_pos + 1 < m_text.size() && m_text[m_pos] == QLatin1Char('.') && m_text[m_pos + 1].isDigit()) {
                    t.kind = Token::tkFloat;
                    ++m_pos;
                    skipDigits();
                }
                if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('E') || m_text[m_pos] == QLatin1Char('e'))) {
                    t.kind = Token::tkFloat;
                    ++m_pos;
                    if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('-') || m_text[m_pos] == QLatin1Char('+')))
                        ++m_pos;
                    if (m_pos >= m_text.size() || !m_text[m_pos].isDigit())
                        syntaxError();
                    skipDigits();
                }
                const QStringView digits = QStringView(m_text).mid(start, m_pos - start);
                bool ok = false;
                if (t.kind == Token::tkFloat)
                    t.real = digits.toDouble(&ok);
                else
                    t.number = digits.toLongLong(&ok);
                if (!ok)
                    syntaxError();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
                t.kind = Token::tkString;
                t.text = readString();
            } else if (QStringLiteral("=:[]<>,()").contains(c)) {
                t.kind = Token::tkSymbol;
                t.symbol = c;
                ++m_pos;
            } else {
                syntaxError();
            }
            tokens.push_back(t);
        }
    }

private:
    [[noreturn]] void syntaxError() const
    {
        throw EReadError(QStringLiteral("Ungültiges Stream-Format (Zeile %1)").arg(m_line));
    }

    void skipDigits()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isDigit())
            ++m_pos;
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) {
            if (m_text[m_pos] == QLatin1Char('\n'))
                ++m_line;
            ++m_pos;
        }
    }

    // Quoted parts ('' for a quote) and #n character codes, side by side or
    // joined by "+" across lines.
    QString readString()
    {
        QString s;
        for (;;) {
            if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\'')) {
                ++m_pos;
                for (;;) {
                    if (m_pos >= m_text.size() || m_text[m_pos] == QLatin1Char('\n'))
                        syntaxError();
                    if (m_text[m_pos] == QLatin1Char('\'')) {
                        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('\'')) {
                            s += QLatin1Char('\'');
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        break;
                    }
                    // The run up to the next quote or line end at once.
                    const qsizetype start = m_pos;
                    while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\'') && m_text[m_pos] != QLatin1Char('\n'))
                        ++m_pos;
                    s += QStringView(m_text).mid(start, m_pos - start);
                }
            } else if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('#')) {
                ++m_pos;
                QString digits;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    digits += m_text[m_pos++];
                bool ok = false;
                const uint code = digits.toUInt(&ok);
                if (!ok || code > 0x10FFFF)
                    syntaxError();
                s += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            } else {
                // A "+" continues the string on the next line.
                const int save = m_pos, saveLine = m_line;
                skipSpace();
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('+')) {
                    ++m_pos;
                    skipSpace();
                    if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('\'') || m_text[m_pos] == QLatin1Char('#')))
                        continue;
                    syntaxError();
                }
                m_pos = save;
                m_line = saveLine;
                return s;
            }
        }
    }

    const QString &m_text;
    int m_pos = 0;
    int m_line = 1;
};

// ---- parser ----------------------------------------------------------------------------

// Child objects and collections nest by recursion: deeper texts are refused long
// before the stack of any thread runs out.
constexpr int kMaxFormDepth = 256;

class Parser
{
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    TFormObject Run()
    {
        TFormObject object = readObject();
        if (peek().kind != Token::tkEnd)
            syntaxError();
        return object;
    }

private:
    const Token &peek() const { return m_tokens[m_pos]; }
    const Token &next()
    {
        const Token &t = m_tokens[m_pos];
        if (t.kind != Token::tkEnd)
            ++m_pos;
        return t;
    }
    // Symbols are single characters.
    bool isSymbol(const char *s) const
    {
        return peek().kind == Token::tkSymbol && peek().symbol == QLatin1Char(s[0]) && s[1] == 0;
    }
    bool isWord(const char *s) const
    {
        return peek().kind == Token::tkIdent && peek().text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    void expectSymbol(const char *s)
    {
        if (!isSymbol(s))
            syntaxError();
        next();
    }
    QString expectIdent()
    {
        if (peek().kind != Token::tkIdent)
            syntaxError();
        return next().text;
    }
    // Counts one level of nesting while it lives.
    class Nesting
    {
    public:
        explicit Nesting(Parser &p) : m_parser(p)
        {
            if (++m_parser.m_depth > kMaxFormDepth) {
                --m_parser.m_depth;
                throw EReadError(QStringLiteral("Ungültiges Stream-Format (Zeile %1): mehr als %2 Ebenen ineinander")
                                     .arg(m_parser.peek().line)
                                     .arg(kMaxFormDepth));
            }
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_parser;
    };

    [[noreturn]] void syntaxError() const
    {
        throw EReadError(QStringLiteral("Ungültiges Stream-Format (Zeile %1)").arg(peek().line));
    }

    TFormObject readObject()
    {
        const Nesting nesting(*this);
        if (!isWord("object"))
            syntaxError();
        next();
        TFormObject object;
        object.ClassName = expectIdent();
        if (isSymbol(":")) {
            next();
            object.Name = object.ClassName;
            object.ClassName = expectIdent();
        }
        while (!isWord("end") && !isWord("object"))
            object.Properties.push_back(readProperty());
        while (isWord("object"))
            object.Children.push_back(readObject());
        if (!isWord("end"))
            syntaxError();
        next();
        return object;
    }

    std::pair<QString, TFormValue> readProperty()
    {
        const QString name = expectIdent();
        expectSymbol("=");
        return {name, readValue()};
    }

    TFormValue readValue()
    {
        const Token &t = peek();
        switch (t.kind) {
        case Token::tkIdent: return TFormValue::Ident(next().text);
        case Token::tkInteger: return TFormValue::Integer(next().number);
        case Token::tkFloat: return TFormValue::FloatNumber(next().real);
        case Token::tkString: return TFormValue::String(next().text);
        case Token::tkSymbol: break;
        case Token::tkEnd: syntaxError();
        }
        if (isSymbol("(")) {
            next();
            std::vector<TFormValue> items;
            while (!isSymbol(")")) {
                // Plain values only: no sets, lists or collections inside.
                if (peek().kind == Token::tkSymbol || peek().kind == Token::tkEnd)
                    syntaxError();
                items.push_back(readValue());
            }
            next();
            return TFormValue::List(std::move(items));
        }
        if (isSymbol("[")) {
            next();
            QStringList items;
            if (!isSymbol("]")) {
                items << expectIdent();
                while (isSymbol(",")) {
                    next();
                    items << expectIdent();
                }
            }
            expectSymbol("]");
            return TFormValue::Set(items);
        }
        if (isSymbol("<")) {
            const Nesting nesting(*this);
            next();
            TFormValue v;
            v.ValueKind = TFormValue::vkCollection;
            while (isWord("item")) {
                next();
                std::vector<std::pair<QString, TFormValue>> item;
                while (!isWord("end"))
                    item.push_back(readProperty());
                next();
                v.CollectionItems.push_back(std::move(item));
            }
            expectSymbol(">");
            return v;
        }
        syntaxError();
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
};

// ---- formatting ---------------------------------------------------------------------------

QString formQuoted(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("''");
    QString out;
    bool open = false;
    for (const QChar c : s) {
        if (c.unicode() < 32) {
            if (open)
                out += QLatin1Char('\'');
            open = false;
            out += QLatin1Char('#') + QString::number(c.unicode());
            continue;
        }
        if (!open)
            out += QLatin1Char('\'');
        open = true;
        out += c;
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
    }
    if (open)
        out += QLatin1Char('\'');
    return out;
}

void formatProperties(const TFormProperties &props, int indent, QString &out);

QString formatValue(const TFormValue &v, int indent)
{
    switch (v.ValueKind) {
    case TFormValue::vkIdent: return v.Text;
    case TFormValue::vkInteger: return QString::number(v.Number);
    case TFormValue::vkString: return formQuoted(v.Text);
    case TFormValue::vkSet: return QLatin1Char('[') + v.Items.join(QStringLiteral(", ")) + QLatin1Char(']');
    case TFormValue::vkFloat: {
        // The shortest text that reads back as the same number, never as an integer.
        QString text = QString::number(std::isfinite(v.Float) ? v.Float : 0.0, 'g', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    case TFormValue::vkList: {
        QString out = QStringLiteral("(");
        const QString pad(indent + 2, QLatin1Char(' '));
        for (const TFormValue &item : v.ListItems)
            out += QLatin1Char('\n') + pad + formatValue(item, indent + 2);
        return out + QLatin1Char(')');
    }
    case TFormValue::vkCollection: {
        if (v.CollectionItems.empty())
            return QStringLiteral("<>");
        QString out = QStringLiteral("<");
        const QString pad(indent + 2, QLatin1Char(' '));
        for (const auto &item : v.CollectionItems) {
            out += QLatin1Char('\n') + pad + QStringLiteral("item\n");
            formatProperties(item, indent + 4, out);
            out += pad + QStringLiteral("end");
        }
        return out + QLatin1Char('>');
    }
    }
    return QString();
}

void formatProperties(const TFormProperties &props, int indent, QString &out)
{
    const QString pad(indent, QLatin1Char(' '));
    for (const auto &[name, value] : props)
        out += pad + name + QStringLiteral(" = ") + formatValue(value, indent) + QLatin1Char('\n');
}

void formatObject(const TFormObject &object, int indent, QString &out)
{
    const QString pad(indent, QLatin1Char(' '));
    out += pad + QStringLiteral("object ");
    if (!object.Name.isEmpty())
        out += object.Name + QStringLiteral(": ");
    out += object.ClassName + QLatin1Char('\n');
    formatProperties(object.Properties, indent + 2, out);
    for (const TFormObject &child : object.Children)
        formatObject(child, indent + 2, out);
    out += pad + QStringLiteral("end\n");
}

} // namespace

// ---- values -----------------------------------------------------------------------------------

TFormValue TFormValue::Ident(const QString &s)
{
    TFormValue v;
    v.ValueKind = vkIdent;
    v.Text = s;
    return v;
}

TFormValue TFormValue::Integer(long long n)
{
    TFormValue v;
    v.ValueKind = vkInteger;
    v.Number = n;
    return v;
}

TFormValue TFormValue::String(const QString &s)
{
    TFormValue v;
    v.ValueKind = vkString;
    v.Text = s;
    return v;
}

TFormValue TFormValue::Set(const QStringList &items)
{
    TFormValue v;
    v.ValueKind = vkSet;
    v.Items = items;
    return v;
}

QString TFormValue::AsString() const
{
    if (ValueKind != vkString)
        RaiseInvalidPropertyValue();
    return Text;
}

int TFormValue::AsInteger() const
{
    if (ValueKind != vkInteger || Number < std::numeric_limits<int>::min() || Number > std::numeric_limits<int>::max())
        RaiseInvalidPropertyValue();
    return int(Number);
}

bool TFormValue::AsBoolean() const
{
    const QString ident = AsIdent();
    if (ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    RaiseInvalidPropertyValue();
}

QString TFormValue::AsIdent() const
{
    if (ValueKind != vkIdent)
        RaiseInvalidPropertyValue();
    return Text;
}

TFormObject ParseFormText(const QString &text)
{
    return Parser(Tokenizer(text).Run()).Run();
}

QString FormatFormText(const TFormObject &object)
{
    QString out;
    formatObject(object, 0, out);
    return out;
}

TFormValue TFormValue::Boolean(bool b)
{
    return Ident(b ? QStringLiteral("True") : QStringLiteral("False"));
}

TFormValue TFormValue::Collection()
{
    TFormValue v;
    v.ValueKind = vkCollection;
    return v;
}

TFormValue TFormValue::FloatNumber(double d)
{
    TFormValue v;
    v.ValueKind = vkFloat;
    v.Float = d;
    return v;
}

TFormValue TFormValue::List(std::vector<TFormValue> items)
{
    TFormValue v;
    v.ValueKind = vkList;
    v.ListItems = std::move(items);
    return v;
}

double TFormValue::AsFloat() const
{
    if (ValueKind == vkInteger)
        return double(Number);
    if (ValueKind != vkFloat)
        RaiseInvalidPropertyValue();
    return Float;
}

// ---- errors -------------------------------------------------------------------------------------

void RaiseInvalidPropertyValue()
{
    throw EReadError(QStringLiteral("Ungültiger Eigenschaftswert"));
}

void RaiseUnknownProperty(const QString &name)
{
    throw EReadError(QStringLiteral("Eigenschaft %1 existiert nicht").arg(name));
}

void RaiseClassNotFound(const QString &className)
{
    throw EReadError(QStringLiteral("Klasse %1 nicht gefunden").arg(className));
}

bool SameFormName(const QString &name, const char *expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}
