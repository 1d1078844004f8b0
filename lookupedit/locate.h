#pragma once
// TLocateObject: the search behind the incremental search of the lookup
// controls. It moves a dataset to the first record whose field text equals a
// text or begins with it, case-sensitively or not, through the dataset's own
// Locate (SQL; case-insensitive through the Unicode UPPER of the database),
// and leaves the dataset where it was when nothing matches. Every field kind
// of our datasets is searched that way, so there is no record-by-record scan.
//
// Deferred, a search finds the row without moving the dataset (placing it
// means counting the rows before it) and keeps it as the pending row: the
// searches and FieldText answer from it at once, and the dataset goes there
// when the event loop is next idle, or at once through PlaceDataSet.
#include "platform/db/bookmark.h"
#include "platform/db/dataset.h"

#include <QTimer>
#include <memory>

class TLocateObject
{
public:
    TLocateObject();
    virtual ~TLocateObject() = default;

    TDataSet *DataSet() const { return m_dataSet; }
    // deferred: the row found is kept pending instead of moved to, where the
    // dataset can find it without moving (see DeferredPossible).
    bool FindValue(const QString &fieldName, const QString &value, bool caseSensitive, bool exact,
                   bool deferred = false);
    bool MatchesCurrent() const;
    // Whether a deferred search may leave these fields' texts to FieldText:
    // data fields whose text is their value's (strings and whole numbers).
    static bool DeferredPossible(const TField *field);
    // The row a deferred search found and the dataset does not stand on yet.
    bool PlacePending() const { return !m_pendingRow.isEmpty(); }
    // Moves the dataset to the pending row (nothing when none is pending; a
    // row gone since stays unvisited).
    void PlaceDataSet();
    // Drops the pending row without moving.
    void ForgetPending();
    // The field's text on the pending row, else on the current record.
    QString FieldText(const TField *field) const;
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

private:
    bool matchesText(QString text) const;
    bool findDeferred();

    TBookmark m_pendingRow;
    QList<Variant> m_pendingValues;
    QTimer m_placeTimer;
};

std::unique_ptr<TLocateObject> NewLocateObject(TDataSet *dataSet);
void SetLocateDataSet(TLocateObject *locate, TDataSet *dataSet);
// Goes back to a bookmark; false when the dataset is closed or empty, the
// bookmark is missing or dead, or going there fails.
bool GotoBookmarkSafely(TDataSet *dataSet, const TBookmark &bookmark);
[[noreturn]] void RaiseDatabaseError(const QString &message);
