#include "capture/tools/brkapart.h"

void TBrkApart::BreakApart()
{
    m_stringList.Clear();
    QStringView rest(BaseString);
    for (;;) {
        const qsizetype at = BreakString.isEmpty() ? -1 : rest.indexOf(BreakString);
        const QStringView piece = at < 0 ? rest : rest.left(at);
        if (!piece.isEmpty() || AllowEmptyString)
            m_stringList.Add(piece.toString());
        if (at < 0)
            break;
        rest = rest.mid(at + BreakString.size());
    }
}

void TBrkApart::JoinParts()
{
    BaseString.clear();
    if (m_stringList.Count() == 0)
        return;
    BaseString = m_stringList[0];
    for (int i = 1; i < m_stringList.Count(); ++i) {
        const QString item = m_stringList[i];
        if (!item.isEmpty() || AllowEmptyString)
            BaseString += BreakString + item;
    }
}
