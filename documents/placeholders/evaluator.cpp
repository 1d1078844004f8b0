// The expression evaluator: splits a text at its operators and parentheses and
// evaluates the parts recursively.
#include "documents/placeholders/evaluator.h"
#include "platform/runtime/numbers.h"
#include <cmath>

namespace {

QString &lastError()
{
    static QString error;
    return error;
}

bool isOperatorChar(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^';
}

// A "+" or "-" first in the text or right after an operator is a sign.
bool isSign(const QString &s, qsizetype i)
{
    return i == 0 || isOperatorChar(s.at(i - 1));
}

// Position of the ")" that closes the "(" at open.
qsizetype matchingParen(const QString &s, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        if (s.at(i) == u'(') {
            ++depth;
        } else if (s.at(i) == u')') {
            if (--depth == 0)
                return i;
            if (depth < 0)
                throw EparserError(QStringLiteral("missing '('"));
        }
    }
    throw EparserError(QStringLiteral("missing ')'"));
}

// The operator to split at within [from, to): the last "+" or "-" that is no
// sign, else the last "*" or "/", else the first "^". -1 when there is none.
qsizetype findOperator(const QString &s, qsizetype from, qsizetype to)
{
    for (qsizetype i = to - 1; i >= from; --i)
        if ((s.at(i) == u'+' || s.at(i) == u'-') && !isSign(s, i))
            return i;
    for (qsizetype i = to - 1; i >= from; --i)
        if (s.at(i) == u'*' || s.at(i) == u'/')
            return i;
    for (qsizetype i = from; i < to; ++i)
        if (s.at(i) == u'^')
            return i;
    return -1;
}

double checked(double value)
{
    if (std::isnan(value))
        throw EparserError(QStringLiteral("Ungültige Gleitkommaoperation"));
    return value;
}

double evaluate(const QString &s);

double applyOperator(const QString &s, qsizetype k)
{
    const QChar op = s.at(k);
    if (!isOperatorChar(op))
        throw EparserError(QStringLiteral("invalid operation ") + s);
    const double left = evaluate(s.left(k));
    const double right = evaluate(s.mid(k + 1));
    switch (op.unicode()) {
    case u'+':
        return left + right;
    case u'-':
        return left - right;
    case u'*':
        return left * right;
    case u'/':
        if (right == 0)
            throw EparserError(left == 0 ? QStringLiteral("Ungültige Gleitkommaoperation")
                                         : QStringLiteral("Gleitkommadivision durch Null"));
        return left / right;
    default:   // '^'
        if (left <= 0)
            throw EparserError(QStringLiteral("Ungültige Gleitkommaoperation"));
        return checked(std::exp(right * std::log(left)));
    }
}

double callFunction(const QString &s, const QString &name, double x)
{
    if (name == u"sin")
        return std::sin(x);
    if (name == u"cos")
        return std::cos(x);
    if (name == u"tan")
        return std::sin(x) / std::cos(x);
    if (name == u"arctan")
        return std::atan(x);
    if (name == u"log" || name == u"ln") {
        if (x <= 0)
            throw EparserError(QStringLiteral("Ungültige Gleitkommaoperation"));
        return name == u"ln" ? std::log(x) : std::log(x) / std::log(10.0);
    }
    if (name == u"exp")
        return std::exp(x);
    if (name == u"sqrt") {
        if (x < 0)
            throw EparserError(QStringLiteral("Ungültige Gleitkommaoperation"));
        return std::sqrt(x);
    }
    throw EparserError(QStringLiteral("unknown function ") + s);
}

// After a parenthesised group closing at q: the operator in the text between
// q and the next "(" (or the last character), else the character after q.
double applyAfterGroup(const QString &s, qsizetype q)
{
    qsizetype to = s.indexOf(u'(', q + 1);
    if (to < 0)
        to = s.size() - 1;
    const qsizetype k = findOperator(s, q + 1, to);
    return applyOperator(s, k >= 0 ? k : q + 1);
}

double evaluate(const QString &s)
{
    const qsizetype p = s.indexOf(u'(');
    const qsizetype q = p >= 0 ? matchingParen(s, p) : -1;
    const qsizetype last = s.size() - 1;
    if (p == 0)
        return q == last ? evaluate(s.mid(1, q - 1)) : applyAfterGroup(s, q);

    const qsizetype k = findOperator(s, 0, p >= 0 ? p : last);
    if (k >= 0)
        return applyOperator(s, k);
    if (p < 0) {
        if (s.isEmpty())
            throw EparserError(QStringLiteral("syntax error"));
        return StrToFloat(s);
    }
    if (q != last)
        return applyAfterGroup(s, q);
    return callFunction(s, s.left(p), evaluate(s.mid(p + 1, q - p - 1)));
}

} // namespace

double EvaluateExpression(const QString &text)
{
    lastError().clear();
    QString s = text.toLower();
    s.remove(u' ');
    try {
        return evaluate(s);
    } catch (const Exception &e) {
        lastError() = e.message();
        if (lastError().isEmpty())
            lastError() = QStringLiteral("syntax error");
    }
    return 0;
}

QString GetEvaluationError()
{
    return lastError();
}
