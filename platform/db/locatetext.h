#pragma once
// How Locate and FindRow compare a text column with the text searched for:
// the whole text or its beginning (loPartialKey), ignoring case or not
// (loCaseInsensitive). A control that keeps the row a search found asks the
// same of that row's text when the user types on, so that it keeps the row
// exactly where the search would find it again.
#include "platform/db/dataset.h"

#include <QString>

inline bool LocateTextMatches(const QString &have, const QString &want, TLocateOptions options)
{
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return (options & loPartialKey) ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
}
