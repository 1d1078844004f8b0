// The expression evaluator: precedence, grouping of equal operators from the
// left, signs, parentheses, functions and the messages of bad expressions.
#include "documents/placeholders/evaluator.h"
#include "platform/runtime/formatsettings.h"
#include <gtest/gtest.h>

namespace {

struct DecimalSeparatorScope
{
    explicit DecimalSeparatorScope(QChar c) : saved(FormatSettings.DecimalSeparator) { FormatSettings.DecimalSeparator = c; }
    ~DecimalSeparatorScope() { FormatSettings.DecimalSeparator = saved; }
    QChar saved;
};

TEST(Evaluator, Values)
{
    const DecimalSeparatorScope comma(u',');
    struct Case { const char *text; double value; };
    const Case cases[] = {
        {"1 + 2 * 3", 7}, {"(1+2)*3", 9}, {"2*(3+4)", 14}, {"sqrt(16)+1", 5},
        {"10-2-3", 5}, {"8/4/2", 1}, {"10-2+3", 11}, {"10+2-3", 9}, {"1-2*3", -5},
        {"2*8/4", 4}, {"(8)/4/2", 1}, {"(10-2)-3", 5}, {"(1+2)*3-1", 8},
        {"2*sqrt(16)+1", 10},   // only the operators before the first "(" are seen at a level
        {"-3*2", -6}, {"2*-3", -6}, {"2--3", 5}, {"-2-3", -5}, {"-3", -3},
        {"2^3^2", 512}, {"2^3*2", 16}, {"sin(0)", 0}, {"cos(0)", 1}, {"exp(0)", 1},
        {"LOG(1000)", 3}, {"ln(1)", 0}, {"arctan(0)", 0}, {"tan(0)", 0},
        {"((2))", 2}, {"1,5*2", 3},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(EvaluateExpression(QString::fromUtf8(c.text)), c.value, 1e-9) << c.text;
        EXPECT_EQ(GetEvaluationError(), QString()) << c.text;
    }
}

TEST(Evaluator, ErrorsGiveZeroAndKeepTheMessage)
{
    const DecimalSeparatorScope comma(u',');
    struct Case { const char *text; const char *error; };
    const Case cases[] = {
        {"foo(1)", "unknown function foo(1)"},
        {"(1+2", "missing ')'"},
        {"", "syntax error"},
        {"1+", "'1+' ist kein gültiger Gleitkommawert"},   // an operator last is no operator
        {"()", "syntax error"},
        {"(1)x", "invalid operation (1)x"},
        {"1/0", "Gleitkommadivision durch Null"},
        {"0/0", "Ungültige Gleitkommaoperation"},
        {"ln(0)", "Ungültige Gleitkommaoperation"},
        {"(-2)^2", "Ungültige Gleitkommaoperation"},   // the power needs a positive base
        {"sqrt(-1)", "Ungültige Gleitkommaoperation"},
        {"1.5*2", "'1.5' ist kein gültiger Gleitkommawert"},
        {"abc", "'abc' ist kein gültiger Gleitkommawert"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EvaluateExpression(QString::fromUtf8(c.text)), 0.0) << c.text;
        EXPECT_EQ(GetEvaluationError(), QString::fromUtf8(c.error)) << c.text;
    }
    // A success clears the message of the failure before it.
    EXPECT_EQ(EvaluateExpression(QStringLiteral("2")), 2.0);
    EXPECT_TRUE(GetEvaluationError().isEmpty());
}

TEST(Evaluator, DecimalPointSystem)
{
    const DecimalSeparatorScope point(u'.');
    EXPECT_DOUBLE_EQ(EvaluateExpression(QStringLiteral("1.5*2")), 3.0);
}

} // namespace
