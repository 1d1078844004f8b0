#pragma once
// Viewer text (UTF-16) as Windows-1252 bytes, for tests that state expected text
// in the code page ("?" for characters it lacks).
#include "htmlview/htmlvocabulary.h"

#include <QByteArray>
#include <QString>

inline QByteArray CodePageBytes(const QString &Text)
{
    QByteArray out;
    out.reserve(Text.size());
    for (QChar c : Text)
        out += char(CodePageCharOf(c.unicode()));
    return out;
}
