#pragma once
// TLocateObject: the search behind the incremental search of the lookup
// controls. It moves a dataset to the first record whose field text equals a
// text or begins with it, case-sensitively or not, through the dataset's own
// Locate (SQL; case-insensitive through the Unicode UPPER of the database),
// and leaves the dataset where it was when nothing matches. Every field kind
// of our datasets is searched that way, so there is no record-by-record scan.
#include "platform/db/bookmark.h"
#include "platform/db/dataset.h"

#include <memory>

class TLocateObject
{
public:
    TLocateObject() = default;
    virtual ~TLocateObject() = default;

    TDataSet *DataSet() const { return m_dataSet; }
    bool FindValue(const QString &fieldName, const QString &value, bool caseSensitive, bool exact);
    bool MatchesCurrent() const;
    // Set by the lookup controls before every search; an index-aware search
    // would read it.
    bool IndexSwitch = true;

protected:
    friend void SetLocateDataSet(TLocateObject *locate, TDataSet *dataSet);
    virtual void VerifyField(TField *field) {}
    virtual void DataSetChanging() {}
    virtual bool LocateByDataSet();
    virtual bool CanUseDataSetLocate() const;

    TDataSet *m_dataSet = nullptr;
    TField *m_field = nullptr;
    QString m_value;
    bool m_exact = false;
    bool m_caseSensitive = false;
    TBookmark m_bookmark;
};

std::unique_ptr<TLocateObject> NewLocateObject(TDataSet *dataSet);
void SetLocateDataSet(TLocateObject *locate, TDataSet *dataSet);
// Goes back to a bookmark; false when the dataset is closed or empty, the
// bookmark is missing or dead, or going there fails.
bool GotoBookmarkSafely(TDataSet *dataSet, const TBookmark &bookmark);
[[noreturn]] void RaiseDatabaseError(const QString &message);
