// A dataset's statement run again while it is open: the fields stay where
// the columns do, so that the controls keep their columns and only see
// other rows.
#include "platform/db/dataset.h"
#include "platform/db/datasetcursor.h"

namespace {

bool sameColumns(const TFieldDefs &a, const TFieldDefs &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Name.compare(b[i].Name, Qt::CaseInsensitive) != 0 || a[i].DataType != b[i].DataType
            || a[i].Size != b[i].Size)
            return false;
    return true;
}

} // namespace

bool TDataSet::rerunCursor()
{
    doBefore(BeforeOpen);
    checkParamsBeforeOpen();
    const TFieldDefs before = m_fieldDefs;
    openCursor();
    if (!sameColumns(before, m_fieldDefs))
        return false;
    m_cachedRows.clear();
    m_cachedDeleted.clear();
    m_cachedInserted.clear();
    m_pending.clear();
    const bool any = rowExists(0);
    setCurrent(any ? 0 : -1);
    m_bof = true;
    m_eof = !any;
    m_bufferFirst = 0;
    fixBuffers();
    dataEvent(deDataSetChange);
    doAfter(AfterOpen);
    if (any)
        doAfter(AfterScroll);
    return true;
}
