#pragma once
// A small evaluator for arithmetic expressions, used by the placeholder
// {Calculate:...}: "+", "-", "*", "/", "^", parentheses and the functions sin,
// cos, tan, arctan, log, ln, exp and sqrt. Operands are read with the decimal
// separator of FormatSettings.
//
// Operators of the same rank group from left to right (10-2-3 is 5, 8/4/2 is
// 1); "^" groups from the right (2^3^2 is 512). Only the operators before the
// first parenthesis of a text are seen at its level, so 2*sqrt(16)+1 is
// 2*(sqrt(16)+1).
#include "platform/runtime/exception.h"
#include <QString>

class EparserError : public Exception
{
public:
    using Exception::Exception;
};

// The value of text; 0 on any error, whose message GetEvaluationError keeps.
double EvaluateExpression(const QString &text);
// The message of the last EvaluateExpression; empty when it succeeded.
QString GetEvaluationError();
