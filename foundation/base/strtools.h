#pragma once
// Small text helpers.
#include <QString>

// The first character of text; a blank when text is empty.
inline QChar FirstChar(const QString &text)
{
    return text.isEmpty() ? QLatin1Char(' ') : text.at(0);
}
