#include "platform/db/datasource.h"
#include "platform/db/datalink.h"

TDataSource::TDataSource(TDataSet *dataSet)
{
    setDataSet(dataSet);
}

TDataSource::~TDataSource()
{
    setDataSet(nullptr);
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        l->m_dataSource = nullptr;
}

void TDataSource::setDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->unregisterDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->registerDataSource(this);
    for (TDataLink *l : m_links)
        l->updateState();
}

void TDataSource::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    for (TDataLink *l : m_links)
        l->updateState();
}

void TDataSource::Edit()
{
    if (AutoEdit && m_dataSet && m_dataSet->State() == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::addLink(TDataLink *link)
{
    if (!m_links.contains(link))
        m_links << link;
    if (m_dataSet)
        m_dataSet->recomputeBufferCount();
}

void TDataSource::removeLink(TDataLink *link)
{
    m_links.removeAll(link);
    if (m_dataSet)
        m_dataSet->recomputeBufferCount();
}

void TDataSource::dataEvent(TDataEvent event, qintptr info, bool visualLinks)
{
    if (!m_enabled)
        return;
    if (event == deUpdateState) {
        if (visualLinks && OnStateChange)
            OnStateChange(*this);
    } else if (State() != dsInactive && visualLinks) {
        switch (event) {
        case deFieldChange:
            if (OnDataChange)
                OnDataChange(*this, reinterpret_cast<TField *>(info));
            break;
        case deRecordChange: case deDataSetChange: case deDataSetScroll: case deLayoutChange:
            if (OnDataChange)
                OnDataChange(*this, nullptr);
            break;
        case deUpdateRecord:
            if (OnUpdateData)
                OnUpdateData(*this);
            break;
        default:
            break;
        }
    }
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        if (visualLinks || !l->VisualControl)
            l->dataEvent(event, info);
}
