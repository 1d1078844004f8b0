#pragma once
// TDataLink: what a control (or a detail dataset) sees of a dataset through a
// data source: the notifications and a window of BufferCount records around
// the current one, in which ActiveRecord may be switched to read another row.
#include "platform/db/dataset.h"

class TDataSource;

class TDataLink
{
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // Controls that draw records are visual: DisableControls holds back their
    // notifications until EnableControls.
    bool VisualControl = false;

    int BufferCount() const { return m_bufferCount; }
    void setBufferCount(int count);
    int RecordCount() const;                 // records in the window
    int ActiveRecord() const;                // the current record's index in the window
    void setActiveRecord(int index);         // fields read that window row until set back

    bool Edit();                             // starts editing when allowed; answers Editing
    void UpdateRecord();                     // asks for the control's value (update-data)

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void RecordChanged(TField *field) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void FocusControl(TField **field) {}
    // The dataset is about to free its fields (closing); comes at once, also
    // while the dataset's controls are disabled. References to fields must go.
    virtual void FieldsDestroying() {}

private:
    friend class TDataSource;
    friend class TDataSet;
    void dataEvent(TDataEvent event, qintptr info);
    void updateState();
    void updateRange();

    TDataSource *m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
    int m_bufferCount = 1;
    int m_first = 0;                         // dataset position of window row 0
};
