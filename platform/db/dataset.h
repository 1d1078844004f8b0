#pragma once
// TDataSet: a cursor over the rows of a query or table, with the classic
// edit states, events, fields, navigation, bookmarks, filters, locate, data
// links and cached updates. The rows are read lazily through TRowCursor: the
// row identities in chunks, the rows themselves in pages, so a dataset over a
// million rows opens and jumps to its end in milliseconds.
#include "platform/db/bookmark.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/db/fieldtypes.h"
#include "platform/db/packedrows.h"
#include "platform/runtime/utf8list.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TDatabase;
class TDataSource;
class TDataLink;
class TUpdateSQL;
class TRowCursor;
struct TRowStatements;
class TMasterDataLink;
struct TCursorPlan;
struct TLocateTerm;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };
enum TDataAction { daFail, daAbort, daRetry };
enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode, deFocusControl,
    deFieldsDestroying   // reaches every link at once, DisableControls does not hold it back
};
enum TUpdateKind { ukModify, ukInsert, ukDelete };

// Locate and filter options (flags). loKeystroke: a search of a control's
// incremental search, one of a burst of keys. On SQLite it reads in a read
// transaction it leaves open for the next key's search, for a moment
// (sqlitereadhold.h); any other statement on the connection ends it first.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2, loKeystroke = 4 };
using TLocateOptions = int;
enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = int;

class TDataSet
{
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet &)>;
    using TDataSetErrorEvent = std::function<void(TDataSet &, EDatabaseError &, TDataAction &)>;

    explicit TDataSet(TDatabase *database = nullptr);
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    TDatabase *Database() const { return m_database; }
    void setDatabase(TDatabase *db);
    QString Name;                                  // for messages

    // --- opening and state
    bool Active() const { return m_state != dsInactive; }
    void setActive(bool on) { on ? Open() : Close(); }
    void Open();
    void Close();
    TDataSetState State() const { return m_state; }
    bool CanModify() const;
    bool Modified() const { return m_modified; }
    void Refresh();

    // --- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();                        // posts or cancels a pending edit
    void UpdateRecord();                           // asks the controls to write their values

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);                      // returns the distance actually moved
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const;
    int RecNo() const;                             // 1-based; -1 while inserting or closed
    void setRecNo(int recNo);
    int RecordCount() const;                       // without fetching every row
    bool IsSequenced() const { return true; }

    // --- fields
    const TFieldDefs &FieldDefs() const { return m_fieldDefs; }
    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const;
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const;  // raises when missing
    // The field's text in the current row; "" while the dataset is closed or
    // has no field of that name.
    QString fieldText(const QString &name) const;
    Variant FieldValues(const QString &name) const { return FieldByName(name)->Value(); }
    void setFieldValues(const QString &name, const Variant &v) { FieldByName(name)->setValue(v); }
    QStringList FieldNames() const;
    // Lookup fields are declared while the dataset is closed; they follow the
    // columns in the field list.
    void AddLookupField(const TLookupFieldDef &def);
    void ClearLookupFields();

    // --- locate and lookup (key fields separated by ";")
    bool Locate(const QString &keyFields, const QList<Variant> &keyValues, TLocateOptions options = 0);
    bool Locate(const QString &keyField, const Variant &keyValue, TLocateOptions options = 0)
    { return Locate(keyField, QList<Variant>{keyValue}, options); }
    Variant Lookup(const QString &keyFields, const QList<Variant> &keyValues, const QString &resultField);
    // Locate beside the current row (datasetlocate.cpp): the first match after
    // it, or before it when backward, wrapping round the ends once. The
    // current row is no match of its own; false, without moving, when no
    // other row matches.
    bool LocateNext(const QString &keyFields, const QList<Variant> &keyValues, TLocateOptions options, bool backward);
    // The row Locate would go to, found without moving and without counting
    // the rows before it: its column values (by field number - 1) and its
    // bookmark; false when no row matches. A result read whole, or one with
    // cached changes, is searched by moving there as Locate does.
    bool FindRow(const QString &keyFields, const QList<Variant> &keyValues, TLocateOptions options,
                 QList<Variant> &values, TBookmark &bookmark);

    // Readies the incremental searches of a control on a text field (a lazy
    // result on SQLite; nothing elsewhere): what the first keystroke's search
    // would pay once, the look at the indexes, its statements and the pages of
    // the index it reads, paid now, in at most about budgetMs. Meant for the
    // event loop's idle moment after a control was bound. Never raises, and
    // changes nothing a search finds.
    void PrepareKeystrokeSearch(const QString &fieldName, qint64 budgetMs = 5);
    // After a control's keystroke search for typed, while the user has not
    // typed the next key (the event loop's idle moment): what the next key's
    // search would read, read now, in at most about budgetMs (SQLite, on the
    // field a lazy result is ordered by; nothing elsewhere). Never raises,
    // and changes nothing a search finds.
    void PrepareNextKeystroke(const QString &fieldName, const QString &typed, qint64 budgetMs = 2);

    // --- bookmarks
    TBookmark GetBookmark() const;
    TBookmark Bookmark() const { return GetBookmark(); }
    // The bookmark of the row the fields read now: the current row, or the
    // buffer row a data link switched to (datasetlocate.cpp).
    TBookmark ActiveBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);   // raises EDatabaseError for a dead bookmark
    void setBookmark(const TBookmark &bookmark) { GotoBookmark(bookmark); }
    bool BookmarkValid(const TBookmark &bookmark) const;
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const;
    // The value of a data field in the row of each bookmark, read a page of
    // rows at a time without moving (Null for a row that is gone or a text
    // that is no bookmark): what the field would give on that row, the row
    // being edited and cached changes included.
    QList<Variant> FieldValuesOfBookmarks(const QList<TBookmark> &bookmarks, const QString &fieldName) const;
    // The same as text in UTF-8, one item per bookmark in their order (each
    // value's toString(); Null and a row that is gone give an empty text);
    // on SQLite many rows by rowid are read straight into one buffer.
    TUtf8List TextsOfBookmarks(const QList<TBookmark> &bookmarks, const QString &fieldName) const;
    // Only the texts keep accepts, in the bookmarks' order. keep may be
    // called on several threads at once, each reading a part of the rows, as
    // their texts arrive: work on each text (looking for a file of that name)
    // is shared out so.
    TUtf8List TextsOfBookmarks(const QList<TBookmark> &bookmarks, const QString &fieldName,
                               const std::function<bool(QByteArrayView)> &keep) const;
    // The same with the texts of a part of the rows judged at once.
    TUtf8List TextsOfBookmarks(const QList<TBookmark> &bookmarks, const QString &fieldName,
                               const TUtf8ListSieve &keep) const;

    // --- filters
    QString Filter() const { return m_filter; }
    void setFilter(const QString &text);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool on);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void setFilterOptions(TFilterOptions options);

    // --- controls and data links
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // Counts the changes of the rows and their values that the links hear of
    // as a changed dataset (opening, refreshing, posts, deletes, cancels,
    // filters, a new master record); a jump to another row (First, Last,
    // RecNo, Locate, a bookmark) leaves it, so that a control holding every
    // row can tell a jump from a change.
    quint64 DataVersion() const { return m_dataVersion; }
    // The rows of the dataset's table as they stand: the same while no
    // connection, of this program or another, changed the table (on the
    // embedded engine, for a result of one table read in pages); empty
    // where the dataset cannot tell.
    QList<qint64> TableStamp();
    int ActiveRecord() const;                      // index of the current record in the buffer window
    int BufferRecordCount() const;                 // rows in the buffer window

    // --- cached updates
    bool CachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on);
    TUpdateSQL *UpdateObject() const { return m_updateObject; }
    void setUpdateObject(TUpdateSQL *u);
    bool UpdatesPending() const;
    void ApplyUpdates();                           // writes and commits the cached changes
    void CommitUpdates();                          // forgets applied changes
    void CancelUpdates();                          // drops the cached changes

    // --- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

    // Size of the chunks of row identities and of the row pages (tests make
    // them small to cross chunk borders), and the chunks held at most (0:
    // about 64,000 identities).
    void setFetchSizes(int keyChunk, int rowPage, int heldChunks = 0);

protected:
    // What the cursor runs; supplied by TQuery and TTable.
    virtual TCursorPlan cursorPlan() const = 0;
    virtual bool isLive() const = 0;               // posts write straight to the table
    virtual void checkParamsBeforeOpen() {}
    virtual void cursorClosed() {}                 // after Close dropped the cursor
    // Master/detail: the conditions and values that tie this dataset to its master.
    virtual void masterConditions(QStringList &conds, QList<Variant> &params) const {}
    void setMasterSource(TDataSource *source);     // used by TQuery::DataSource, TTable::MasterSource
    TDataSource *masterSource() const;
    virtual void masterChanged();
    void dataEvent(TDataEvent event, qintptr info = 0);
    void reopenCursor(bool keepPosition);
    // The statement run again on the open dataset in browse mode
    // (datasetrerun.cpp), with BeforeOpen and AfterOpen as at an opening:
    // true when its columns are those of the fields, which stay, and the
    // links heard of a changed dataset; false, before any link heard of it,
    // when the columns differ (the caller closes and opens the dataset).
    bool rerunCursor();
    void enterSetKey();                            // the fields hold search values
    void leaveSetKey();

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;
    friend class TUpdateSQL;

    struct PendingUpdate
    {
        TUpdateKind kind;
        QString id;                                // row identity (modify, delete)
        QList<Variant> oldValues;
        QList<Variant> newValues;
    };

    void checkActive() const;
    // The cursor's column of the field a keystroke search may be readied on
    // (an open lazy result without pending writes, a data field), else -1.
    int keystrokeColumn(const QString &fieldName) const;
    // The terms of a locate and the check of a row's values against them.
    std::function<bool(const QList<Variant> &)> locateMatcher(const QString &keyFields, const QList<Variant> &keyValues,
                                                              TLocateOptions options, QList<TLocateTerm> &terms) const;
    // Tells every data link, also while the controls are disabled, that the
    // fields are about to be freed.
    void notifyFieldsDestroying();
    void checkBrowse() const;
    void checkCanModify() const;
    void setState(TDataSetState s);
    void createFields();
    void destroyFields();
    void addLookupFieldObject(std::unique_ptr<TField> field, const TLookupFieldDef &def);
    void openCursor();
    int virtualCount() const;                      // rows incl. cached inserts, minus cached deletes
    bool rowExists(int virtualPos) const;          // without counting every row where possible
    int clampPosition(int virtualPos) const;       // nearest existing row, -1 when empty
    int realPosition(int virtualPos) const;        // -1 for a cached insert
    QList<Variant> rowValues(int virtualPos) const;
    QString rowId(int virtualPos) const;
    // reread: see TRowCursor::positionOfId; never while cached changes wait
    // (their places are those of the identities read).
    int virtualPositionOfId(const QString &id, bool reread = true) const;
    // The current row is held by its identity from the moment its fields are
    // first read: Edit, Post and Delete write the row that was looked at, also
    // when other programs' inserts and deletes have moved it to another
    // position since (the cursor then reads its keys anew). Moving lets go.
    struct HeldRow
    {
        QString id;
        // As first read: shown, and compared by a delete. A row of the
        // cursor's pages is held there (row), any other as a list.
        TRowRef row;
        QList<Variant> list;
        int pos = -1;
        bool held = false;
        Variant value(int index) const
        {
            if (row.isRow())
                return row.value(index);
            return index < list.size() ? list[index] : Variant::Null();
        }
        QList<Variant> values() const { return row.isRow() ? row.toList() : list; }
    };
    void setCurrent(int pos);                      // m_pos and m_activePos; lets go of the held row
    const HeldRow &holdCurrent() const;            // not held for a cached insert or no row
    // The held row's identity, else the position's; look: take hold of the
    // row when it is not held yet (reads its values).
    QString currentId(bool look = true) const;
    // m_pos follows the held row to where it stands now; false when it is gone.
    bool followHeldRow();
    Variant fieldValue(int index) const;
    // fieldValue's text where the held row of the cursor's pages keeps it
    // one byte a character; false for any other value or row.
    bool fieldLatin1(int index, QLatin1StringView &text) const;
    Variant oldFieldValue(int index) const;
    void setFieldValue(TField *field, const Variant &v);
    bool editingActiveRow() const;
    // found: the identity of the row a search found at pos; it is held from
    // the move on, so that rows others add or remove before it meanwhile
    // cannot put another row in its place.
    void moveTo(int pos, bool notifyScroll, const QString &found = {});
    void fixBuffers();
    void doBefore(const TDataSetNotifyEvent &e) { if (e) e(*this); }
    void doAfter(const TDataSetNotifyEvent &e) { if (e) e(*this); }
    void doScroll(const std::function<void()> &move);
    void beginInsertAppend(bool append);
    void internalPost();
    void internalDelete();
    void runWithErrorEvent(const TDataSetErrorEvent &handler, const std::function<void()> &step);
    void afterDataChange(const QString &keepId, int fallbackPos);
    void registerDataSource(TDataSource *ds);
    void unregisterDataSource(TDataSource *ds);
    void recomputeBufferCount();
    void checkRequiredFields();

    TDatabase *m_database = nullptr;
    TDataSetState m_state = dsInactive;
    std::unique_ptr<TRowCursor> m_cursor;
    std::shared_ptr<TRowStatements> m_rowStatements;   // the last cursor's, while closed
    TFieldDefs m_fieldDefs;
    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_fieldIndex;              // upper-case name -> index
    // Names FindField was asked for last, as given, with their index: a walk
    // asks for the same few fields on every row.
    struct RecentField
    {
        QString name;
        int index = -1;
        QString fieldName;   // the field's name then: a renamed field is looked up anew
    };
    mutable RecentField m_recentFields[8];
    mutable int m_nextRecentField = 0;

    int m_pos = -1;                                // current row (virtual position); -1 when empty
    int m_activePos = -1;                          // row the fields read (data links switch it)
    bool m_bof = true, m_eof = true;
    int m_bufferFirst = 0;                         // first row of the dataset's buffer window
    int m_bufferCount = 1;
    mutable HeldRow m_held;

    // Edit buffer of the current row (edit, insert, set-key).
    QList<Variant> m_editValues;
    QList<Variant> m_editOldValues;
    QString m_editId;                              // identity of the row being edited
    bool m_modified = false;
    int m_insertPos = -1;                          // virtual position of a row being inserted

    QString m_filter;
    bool m_filtered = false;
    TFilterOptions m_filterOptions = 0;

    int m_disableCount = 0;
    quint64 m_dataVersion = 0;
    bool m_movingOnly = false;                     // moveTo's change event: a jump
    bool m_replayingEvent = false;                 // EnableControls hands on what was held back
    bool m_pendingStateChange = false;
    TDataEvent m_pendingEvent = deDataSetChange;
    bool m_pendingEventSet = false;
    QList<TDataSource *> m_dataSources;
    std::unique_ptr<TMasterDataLink> m_masterLink;

    bool m_cachedUpdates = false;
    TUpdateSQL *m_updateObject = nullptr;
    std::vector<PendingUpdate> m_pending;
    QHash<QString, QList<Variant>> m_cachedRows;   // modified rows by identity
    std::vector<int> m_cachedDeleted;              // real positions, sorted
    std::vector<QList<Variant>> m_cachedInserted;  // appended rows
    int m_keyChunk = 0, m_rowPage = 0, m_heldChunks = 0;
    QString m_postedId;                            // identity of the row the last post wrote
    TDataSetState m_disabledState = dsInactive;    // state when the controls were disabled
    QString m_masterKey;                           // master values the detail was opened with
    QList<TLookupFieldDef> m_lookupDefs;
};

// DisableControls for the length of a scope: the links hear of the changes
// once, when the scope ends, however it ends.
class TControlsDisabled
{
public:
    explicit TControlsDisabled(TDataSet &dataSet) : m_dataSet(dataSet) { m_dataSet.DisableControls(); }
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;
    ~TControlsDisabled() noexcept(false)
    {
        if (std::uncaught_exceptions() == m_exceptions) {
            m_dataSet.EnableControls();
            return;
        }
        try {
            m_dataSet.EnableControls();
        } catch (...) {
            // the error on its way out is the one to report
        }
    }

private:
    TDataSet &m_dataSet;
    int m_exceptions = std::uncaught_exceptions();
};
