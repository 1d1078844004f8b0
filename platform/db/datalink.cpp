#include "platform/db/datalink.h"
#include "platform/db/datasource.h"

#include <algorithm>
#include <QScopedValueRollback>

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (m_dataSource)
        m_dataSource->removeLink(this);
}

void TDataLink::setDataSource(TDataSource *source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource)
        m_dataSource->removeLink(this);
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->addLink(this);
    updateState();
}

TDataSet *TDataLink::DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

void TDataLink::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    updateState();
}

void TDataLink::updateState()
{
    const bool active = m_dataSource && m_dataSource->State() != dsInactive;
    if (active != m_active) {
        m_active = active;
        m_first = 0;
        if (active)
            updateRange();
        ActiveChanged();
    }
    const TDataSetState s = m_dataSource ? m_dataSource->State() : dsInactive;
    const bool editing = m_active && !m_readOnly && (s == dsEdit || s == dsInsert || s == dsSetKey);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void TDataLink::updateRange()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) {
        m_first = 0;
        return;
    }
    const int pos = ds->m_pos;
    if (pos < 0) {
        m_first = 0;
        return;
    }
    if (pos < m_first)
        m_first = pos;
    else if (pos >= m_first + m_bufferCount)
        m_first = pos - m_bufferCount + 1;
    if (m_first > 0 && !ds->rowExists(m_first + m_bufferCount - 1))
        m_first = std::max(0, ds->virtualCount() - m_bufferCount);
}

void TDataLink::setBufferCount(int count)
{
    count = std::max(1, count);
    if (count == m_bufferCount)
        return;
    m_bufferCount = count;
    if (m_dataSource && m_dataSource->DataSet())
        m_dataSource->DataSet()->recomputeBufferCount();
    if (m_active)
        updateRange();
}

int TDataLink::RecordCount() const
{
    TDataSet *ds = DataSet();
    if (!m_active || !ds)
        return 0;
    int n = 0;
    while (n < m_bufferCount && ds->rowExists(m_first + n))
        ++n;
    return n;
}

int TDataLink::ActiveRecord() const
{
    TDataSet *ds = DataSet();
    if (!m_active || !ds || ds->m_activePos < 0)
        return 0;
    return ds->m_activePos - m_first;
}

void TDataLink::setActiveRecord(int index)
{
    TDataSet *ds = DataSet();
    if (!m_active || !ds)
        return;
    if (index < 0 || index >= m_bufferCount || !ds->rowExists(m_first + index))
        throw EListError(QStringLiteral("Datensatzpuffer: Index %1 außerhalb des Bereichs").arg(index));
    ds->m_activePos = m_first + index;
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    const QScopedValueRollback<bool> updating(m_updating, true);
    UpdateData();
}

void TDataLink::dataEvent(TDataEvent event, qintptr info)
{
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (!m_active)
        return;
    switch (event) {
    case deFieldChange: case deRecordChange:
        if (!m_updating)
            RecordChanged(reinterpret_cast<TField *>(info));
        break;
    case deDataSetChange:
        updateRange();
        DataSetChanged();
        break;
    case deDataSetScroll:
        updateRange();
        DataSetScrolled(int(info));
        break;
    case deLayoutChange:
        updateRange();
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField **>(info));
        break;
    case deFieldsDestroying:
        FieldsDestroying();
        break;
    default:
        break;
    }
}
