#pragma once
// TDataSource: the connection point between one dataset and the data links of
// the controls (and detail datasets) that show it.
#include "platform/db/dataset.h"

#include <QList>
#include <functional>

class TDataLink;

class TDataSource
{
public:
    explicit TDataSource(TDataSet *dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool AutoEdit = true;
    TDataSetState State() const { return m_dataSet && m_enabled ? m_dataSet->State() : dsInactive; }
    // Puts the dataset into edit state when AutoEdit allows it.
    void Edit();

    std::function<void(TDataSource &, TField *)> OnDataChange;   // field nullptr: the record or position changed
    std::function<void(TDataSource &)> OnStateChange;
    std::function<void(TDataSource &)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataEvent(TDataEvent event, qintptr info, bool visualLinks);
    void addLink(TDataLink *link);
    void removeLink(TDataLink *link);

    TDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    QList<TDataLink *> m_links;
};
