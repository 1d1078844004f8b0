#pragma once
// TBrkApart: splits a text at a separator into a list of pieces and joins the
// pieces back ("a;b;c" <-> a, b, c).
#include "platform/runtime/stringlist.h"

#include <QString>

class TBrkApart
{
public:
    QString BaseString;
    QString BreakString;
    bool AllowEmptyString = false;

    const TStringList &StringList() const { return m_stringList; }
    TStringList &StringList() { return m_stringList; }
    void SetStringList(const TStringList &list) { m_stringList = list; }

    // BaseString -> StringList. Empty pieces are dropped unless AllowEmptyString;
    // an empty BreakString gives the whole text as one piece.
    void BreakApart();
    // StringList -> BaseString. The first piece always counts; a later empty
    // piece is left out (with its separator) unless AllowEmptyString.
    void JoinParts();

private:
    TStringList m_stringList;
};
