#pragma once
// TRowCursor: the SQL side of a dataset. For a plain one-table SELECT it is
// lazy: it learns the row count by COUNT(*), reads the row identities (rowid,
// primary key or database key, preceded by the ORDER BY values) in chunks by
// position, and reads the rows themselves in pages by identity. An order the
// engine can only have by sorting the whole result (no index for it) is read
// once as a list of identities instead, so that no chunk sorts it again. Any
// other SELECT is read completely once. Positions are 0-based.
//
// The identities read are a snapshot. The cursor's own posts keep it true
// without counting the table; when another connection (or another statement
// of this one) changed the table since, a post or a search for a row the
// snapshot lacks reads the identities again.
#include "platform/db/datasetsql.h"
#include "platform/db/fieldtypes.h"
#include "platform/db/keychunk.h"
#include "platform/db/packedrows.h"
#include "platform/db/sqlitereadahead.h"
#include "platform/db/sqlitereadscope.h"
#include "platform/runtime/utf8list.h"
#include "platform/runtime/variant.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QElapsedTimer;

struct sqlite3;

class TDatabase;
class TSqlitePageAhead;
struct TRowStatements;   // the statements that read rows by their rowids (datasetcursorpages.cpp)
struct sqlite3_stmt;

struct TCursorPlan
{
    QString sql;                 // SELECT with "?" parameters (named ones already converted)
    bool checkParams = true;     // false: colons in the text are no parameters
    QList<Variant> params;       // values of the "?" in order
    QStringList conditions;      // extra conditions on result columns (filter, master), with "?"
    QList<Variant> conditionParams;
};

// One column of a locate: field index, value and the locate flags.
struct TLocateTerm
{
    int field;
    Variant value;
};

class TRowCursor
{
public:
    // heldChunks: the chunks of identities held at most (0: about 64,000
    // identities); the one asked for least recently goes first (a walk
    // drops the ones behind it, a row visited again and again keeps its).
    TRowCursor(TDatabase *db, TCursorPlan plan, int keyChunk = 0, int rowPage = 0, int heldChunks = 0);
    ~TRowCursor();

    void open();                                  // raises EDBEngineError
    const TFieldDefs &fieldDefs() const { return m_defs; }
    bool isLazy() const { return m_lazy; }
    bool isSingleTable() const { return m_lazy; }
    const QString &tableName() const { return m_parts.tableName; }
    QList<bool> orderDescending() const;          // per element of a bookmark's order values

    int count();                                  // exact; may run COUNT(*)
    bool hasRow(int pos);                         // without counting when the keys tell
    QString idAt(int pos);
    QList<Variant> orderValuesAt(int pos);
    QList<Variant> valuesAt(int pos);
    // The row at pos in the page cache, without copying it (lazy cursors;
    // no row when gone or when the cursor is not lazy).
    TRowRef rowAt(int pos);
    // -1 when the row is gone. reread: a committed row the identities read
    // lack has them read again (the positions of other rows may change).
    // knownOrder: the row's order values as the result's SELECT gives them,
    // when the caller has them (they are read otherwise); a search gives
    // them, and on SQLite the row found is then placed without reading the
    // keys of its chunk.
    int positionOfId(const QString &id, bool reread = true, const QList<Variant> *knownOrder = nullptr);
    // Empty when gone. fromCache false: read from the table, not from the rows
    // read before.
    QList<Variant> valuesOfId(const QString &id, bool fromCache = true);
    // The row as the table holds it now, for an edit: from the rows read
    // before when nobody (another connection, another statement, a rollback)
    // changed the table since they were read, else from the table.
    QList<Variant> currentValuesOfId(const QString &id);
    // One column of the rows of these identities, in their order, read from
    // the table a page of identities a statement (Null for a row that is gone).
    std::vector<Variant> columnOfIds(const std::vector<QString> &ids, int column);
    // The same as text, UTF-8: one item per rowid, in their order, empty for
    // Null and for a row that is gone (each value's toString()). Many rows
    // are read on several connections of their own at once where no
    // transaction of this program's connection is open. False when the
    // cursor cannot read so (not SQLite, no rowid identities, not lazy).
    // keep: when given, only the texts it keeps are kept (in their order);
    // it is called on the threads that read the rows with each one's part
    // as it arrives, and must bear being called on several at once.
    bool textsOfRowids(const std::vector<qint64> &rowids, int column, TUtf8List &out, const TUtf8ListSieve &keep = {});
    void invalidate();                            // forget everything read (refresh)
    // On SQLite, for a lazy cursor: the table file's data version and the
    // rows this connection changed in any table, the same while nobody
    // changed the table (and this connection nothing else); empty elsewhere.
    QList<qint64> tableStamp();
    // The number of rows before the row with these order values and identity.
    int countBefore(const QList<Variant> &order, const QString &id);
    // The same, counted from the nearest chunk of keys read before the row
    // where there is one (SQLite).
    int positionNear(const QList<Variant> &order, const QString &id);

    // On SQLite the keys and rows are read straight from the engine (the
    // rows with a statement prepared once); off, they go through the Qt
    // driver as on the servers (the tests compare the two).
    void setDirectPages(bool on) { m_directPages = on; }
    int directPageReads() const { return m_directReads; }
    // SQLite: the statements that read rows by their rowids, compiled once
    // for a select list of a table. A cursor that goes hands them on to the
    // next one of its dataset (a query run again, a search); that one keeps
    // them where it reads the same select list of the same table on the same
    // connection, else they go.
    using DirectReader = TRowStatements;
    std::shared_ptr<DirectReader> takeRowStatements() { return std::move(m_direct); }
    void offerRowStatements(std::shared_ptr<DirectReader> statements) { m_offered = std::move(statements); }
    // Pages of a walk read ahead on a thread of their own and taken as read
    // (sqlitepageahead.h: SQLite, pages of more than a screen's rows).
    int pagesReadAhead() const;
    // The threads the walk started to read its pages ahead.
    int pageAheadThreads() const;
    // Waits until the page being read ahead is read (for a test that changes
    // its rows afterwards).
    void waitForPageAhead();
    // Where the page being read ahead starts; -1 for none.
    int pageAheadFrom() const;
    // The parts of textsOfRowids read on connections of their own so far.
    int ownConnectionParts() const { return m_ownConnectionParts; }

    // First row in order whose columns match; -1 when none. confirm checks a
    // candidate's values in C++ (collation, padding).
    // foundId: the identity of the row found.
    int locate(const QList<TLocateTerm> &terms, int options,
               const std::function<bool(const QList<Variant> &)> &confirm, QString *foundId = nullptr);
    // The rows that may match, in order (reversed: from the last), with their
    // identities and values, until visit answers false. The SQL only narrows
    // the rows; the caller confirms each.
    void locateCandidates(const QList<TLocateTerm> &terms, int options, bool reversed,
                          const std::function<bool(const QString &id, const QList<Variant> &values)> &visit);
    // The first row locate would find, with its identity, values and order
    // values, without its position (lazy cursors only); false when none.
    bool locateFirst(const QList<TLocateTerm> &terms, int options,
                     const std::function<bool(const QList<Variant> &)> &confirm, QString &id, QList<Variant> &values,
                     QList<Variant> &order);

    // Readies the searches of a control's keystrokes on a text column
    // (SQLite, lazy cursors; datasetcursorseek.cpp): the look at the table's
    // indexes, the statements of the walk prepared, and the index's pages on
    // the way to the first text of each leading character read, for at most
    // about budgetMs. What the first keystroke's search would pay, paid
    // before the user types. It changes nothing a search sees.
    void prepareKeystrokeSearch(int column, qint64 budgetMs);
    // After a keystroke's search for typed, while the user has not typed the
    // next (the event loop's idle moment): the transaction kept across keys
    // begun with its lock, and the next keystroke's searches for each
    // character that follows typed in the column's texts made, their memos
    // kept, in at most about budgetMs (SQLite, on the column a lazy result
    // is ordered by, ascending). What the next key's search would read, read
    // now; it changes nothing a search finds.
    void prepareNextKeystroke(int column, const QString &typed, qint64 budgetMs);

    // Live writes on the one table; they return the rows affected / new id.
    // newId: the row's identity after the update (another one when its key
    // changed).
    int updateRow(const QString &id, const QList<int> &columns, const QList<Variant> &oldValues,
                  const QList<Variant> &newValues, QString *newId = nullptr);
    QString insertRow(const QList<int> &columns, const QList<Variant> &values);
    // oldValues (by column, empty: none): the row goes only while its
    // whole-number columns of the table still hold them.
    int deleteRow(const QString &id, const QList<Variant> &oldValues = {});
    // A row inserted by a statement of someone else's on this connection (a
    // dataset's update statements): its identity from the key columns of
    // values, and the keys read kept as after insertRow. Empty when the
    // identity cannot be told from the values (the engine's record keys, a
    // result read whole): nothing is kept then, the caller reads anew.
    QString noteInsertedRow(const QList<Variant> &values);

    // A value as it is bound to a statement of the database's driver (dates on
    // STANDARD as ISO text, as the SQL rewriter writes date literals).
    static QVariant bindValue(const Variant &v, TDatabase *db);

    // The change counts a SQLite connection keeps for the stamps go with the
    // connection: TDatabase calls this just before it closes one.
    static void ConnectionClosing(sqlite3 *handle);
    // Connections that have change counts now.
    static int CountedConnections();
    // How long an incremental search trusts its last look at whether another
    // program changed the table file (ms).
    static constexpr qint64 TrustedStampMs = 250;

private:
    // The rows kept by the page cache, and the length of an order list kept
    // beside the chunks, at most.
    static constexpr int kRowCacheLimit = 4096;
    // Whether the database is an SQLite one (the standard engine).
    static bool isSqlite(TDatabase *db);

    using KeyEntry = TKeyEntry;

    // A row a search found: identity, values and order values (empty for a
    // result read completely).
    struct LocateRow
    {
        QString id;
        QList<Variant> values;
        QList<Variant> order;
    };
    void locateRows(const QList<TLocateTerm> &terms, int options, bool reversed,
                    const std::function<bool(const LocateRow &)> &visit);
    // The candidates the recent searches by the beginning of a text without
    // case read on SQLite, each in order from the first: a search for that
    // beginning again (Backspace, the same letters typed anew) or for a longer
    // one takes its rows from the memo of the longest beginning it has
    // without a statement (the next keystroke of an incremental search),
    // while the dataset's condition and the table as the memos read it stay
    // as they were. Writes of this program end the memos at once (this
    // connection's count of changes, the commits and rollbacks of every
    // connection); another program's commit is seen through the file's data
    // version, which is trusted for a moment after it was read, so that the
    // keys of a burst take no file lock for it (TrustedStampMs), and after
    // that through the file's change stamp, read without a lock, as long as
    // it shows no commit since the memos were read (sqlitefilestamp.h).
    struct SearchMemo
    {
        int field = -1;
        QString value;
        QString where;
        QList<Variant> whereParams;
        std::vector<LocateRow> rows;
        bool complete = false;                    // rows are every candidate
        quint64 used = 0;                         // when it last served (a count of searches)
    };
    // The table as every memo read it.
    struct SearchStamp
    {
        qint64 version = -1, changes = -1;        // the file's data version, this connection's changes
        quint64 commits = 0;                      // the program's commits and rollbacks (sqliteTransactionsEnded)
        qint64 checkedAt = 0;                     // when version was read (steady clock, ms)
        QByteArray file;                          // the file's header stamp then (sqlitefilestamp.h; empty: none)
    };
    // Candidates a search reads in its first step and keeps, and the memos
    // kept (the one unused the longest goes first).
    static constexpr size_t kMemoRows = 16;
    // The rows an incremental search's walk reads in its first step.
    static constexpr int kFirstSeekRows = 4;
    static constexpr size_t kMemoLimit = 64;
    std::vector<std::shared_ptr<SearchMemo>> m_memos;
    quint64 m_memoDrops = 0;   // memos dropped so far (the table changed, or pushed out by newer ones)
    // The text the next key's memos were last kept for in full
    // (prepareNextKeystroke), and m_memoDrops then: while no memo has been
    // dropped since, they are all still there and are not read again.
    struct ReadiedKey
    {
        int field = -1;
        QString typed;   // case-folded
        QString where;
        QList<Variant> whereParams;
        quint64 drops = 0;
    };
    std::optional<ReadiedKey> m_readied;
    SearchStamp m_memoStamp;
    quint64 m_memoClock = 0;
    // Drops the memos unless the table is still as they read it. burst:
    // begun before the file is read (the check then shares its lock with the
    // search after it); version: the data version when it was read (else -1).
    // keystroke: the search may read in the transaction kept across keys.
    void checkMemos(std::optional<TSqliteReadScope> &burst, qint64 &version, bool keystroke);
    // The memo of the longest beginning of value among those of this
    // search's column and condition; null when none.
    std::shared_ptr<SearchMemo> memoFor(int field, const QString &value, const QString &where,
                                              const QList<Variant> &whereParams);
    // Keeps a search's candidates; the first memo takes a stamp of the table.
    void keepMemo(std::shared_ptr<SearchMemo> memo, std::optional<TSqliteReadScope> &burst, qint64 version,
                  bool keystroke);
    // Begins the search's reads (once): for a keystroke in the read
    // transaction the database keeps across keys where it can, else in
    // burst's own.
    void readInBurst(std::optional<TSqliteReadScope> &burst, bool keystroke);
    // When the file looked as the search reads it: the start of the read
    // transaction kept across keystrokes, else now.
    qint64 snapshotTime() const;
    // A read transaction kept across keystrokes ends this long after the
    // last search (the user stopped typing), at the latest TrustedStampMs
    // after it began.
    static constexpr qint64 kReadHoldIdleMs = 200;
    qint64 ownChangeCount() const;                // SQLite: the rows this connection changed
    // The stamp in the header of the table's file, read without a lock.
    QByteArray memoFileStamp();

    QSqlQuery run(const QString &sql, const QList<Variant> &params, const QString &context);
    // The next row of q; a fetch that failed (a server gone in mid-read)
    // raises, instead of ending the rows as if there were no more.
    bool fetch(QSqlQuery &q) const;
    // The same for statements run again and again with other values (the
    // searches): on SQLite each text is prepared once per cursor.
    std::shared_ptr<QSqlQuery> runPrepared(const QString &sql, const QList<Variant> &params, const QString &context);
    // On SQLite, the statements of every post (the insert, the look at the
    // new row's place, the table's data version): kept prepared on the
    // connection and let go with the statements the database keeps (a table
    // file attached, let go or replaced, a change of structure, the
    // connection closed), and stepped straight through the engine
    // (sqlitestep.h) to their end, each result row handed to row with its
    // columns as the driver gives them. Elsewhere run() and its rows.
    void runKept(const QString &sql, const QList<Variant> &params, const QString &context,
                 const std::function<void(const QList<QVariant> &)> &row = {});
    // SQLite: the statement of sql, kept prepared on the connection as
    // runKept keeps its statements (raises when it cannot be prepared).
    sqlite3_stmt *keptStatement(const QString &sql, const QString &context);
    // The candidates of a search by the beginning of a text without case on
    // the column the rows are ordered by, ascending (SQLite, rangeSeekable;
    // datasetcursorseek.cpp): read from the index in the rows' order, from
    // the prefix's smallest spelling on; a row that does not match is passed
    // over with every row up to the next spelling after it, by one seek. So
    // a prefix longer than the spellings a statement of ranges can name reads
    // no row it does not find. take gets the rows of each statement, in
    // order, and answers false when it needs no more; false when it did.
    // start: the text of a row that is no candidate and that every candidate
    // sorts after (the last candidate a search for a shorter beginning kept,
    // none of which matched): the walk begins at the next spelling after it.
    bool seekSpellings(int field, const QString &prefix, const QString &where, const QList<Variant> &whereParams,
                       int batch, const std::function<bool(const std::vector<LocateRow> &)> &take,
                       const QString &start = QString());
    // The row seekSpellings' statement st stands on, as a search finds it.
    LocateRow seekRow(sqlite3_stmt *st) const;
    // Walks the texts of the column that begin with typed (in any case; no
    // text typed: every text) by the character after it, one seek each, and
    // keeps the memo of the first step of the incremental search for typed
    // with each such character, read by that seek, while the time since
    // clock started stays within budgetMs. True when it kept every one.
    bool keepNextLetterMemos(int column, const QString &typed, const QString &where,
                             const QList<Variant> &whereParams, const QElapsedTimer &clock, qint64 budgetMs);
    // The text of seekSpellings' statement on the column under the
    // dataset's condition, with an upper end or without (made once).
    const QString &seekStatementSql(int field, const QString &where, bool bounded);
    struct SeekStatement
    {
        int field = -1;
        QString where;
        QString sql;
    };
    SeekStatement m_seekStatements[2];            // seekSpellings' statements, without and with an upper end
    qint64 lastInsertedRowid() const;   // SQLite: the rowid the connection inserted last
    // The values as the driver is handed them (bindValue of each).
    QList<QVariant> driverValues(const QList<Variant> &params) const;
    // The statement's own condition and the plan's, with their values: made
    // once after the open (neither changes while the cursor lives), as every
    // search asks for them.
    QString whereClause(QList<Variant> &params) const;
    mutable bool m_whereMade = false;
    mutable QString m_where;
    mutable QList<Variant> m_whereParams;
    QString idSelectList() const;
    QString idExpression(int i, bool qualified) const;
    Variant readId(const QVariant &v) const;
    static QString dbKeyLiteral(const Variant &v);
    // bindRowid: a rowid as a parameter, not as a number in the text (for
    // statements kept prepared).
    QString idCondition(const QString &id, QList<Variant> &params, bool qualified, bool bindRowid = false) const;
    QString orderByClause(bool reversed) const;
    // Whether a case-insensitive Locate on the column may seek index ranges
    // of its spellings: SQLite, the column is the first of the order, bare,
    // and leads an index of the order's collation (datasetcursor.cpp).
    bool rangeSeekable(int column);
    // Whether a case-insensitive Locate on the column may seek ranges of an
    // index on the column in capitals (SQLite, sqliteUpperIndexed).
    bool upperSeekable(int column);
    QString limitClause(int limit, int offset) const;
    QString rowSelectList() const;
    void readDefs(const QSqlQuery &q, const QString &sql, int columns, bool oneTable);
    // SQLite: the columns and their definitions of the lazy opening's probe
    // (a statement without rows) from the engine's statement itself, without
    // the record the driver makes of each column; false where the statement
    // fails (the driver then runs it and reports why) or on a server.
    bool probeDirect(const QString &sql);
    // SQLite, rows read by rowid: the probe on the statement that reads a
    // range of rowids (a page of rows in the table's order), bound to none;
    // it stays for the pages, so that the opening compiles the select list
    // once. False where it cannot (the probe above then runs).
    bool probeRangeStatement();
    // SQLite: sql compiled on the engine's own handle, finalized when the
    // holder goes; empty where the connection has no handle or sql does not
    // compile.
    struct StatementFinalizer
    {
        void operator()(sqlite3_stmt *st) const;
    };
    using DirectStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    DirectStatement prepareDirect(const QString &sql);
    void openLazy();
    void openMaterialized();
    // anchor: a row known to stand at anchorPos in this chunk; on SQLite the
    // chunk is then read from it on through the index.
    void loadChunk(int chunk, const KeyEntry *anchor = nullptr, int anchorPos = -1);
    // The SELECT of order values and identities of the result (no ORDER BY);
    // hasWhere: it ends in a WHERE clause.
    QString keySelect(QList<Variant> &params, bool *hasWhere = nullptr) const;
    void readKeys(const QString &sql, const QList<Variant> &params, TKeyChunk &out);
    // Up to limit rows next to border (after it in the result's order, or
    // before it, nearest first), appended to out.
    void readKeysBeside(const KeyEntry &border, bool after, int limit, TKeyChunk &out);
    void loadPage(int pos);
    // The page cache (datasetcursorpages.cpp): runs of rows by position, each
    // row checked against the identity now at its position.
    // A page's identities are rowids kept as numbers while each of them is
    // one (a walk over a table's rows makes no text of them), else texts.
    // What rows read now are read against (SQLite): the file's data version
    // (commits of other connections), this connection's rows changed in the
    // table and the program's rollbacks. A page read under the stamp the
    // table has now holds the rows as the table has them.
    struct RowsStamp
    {
        qint64 version = -1, changes = -1;
        quint64 rollbacks = 0;
        bool valid() const { return version >= 0; }
        bool operator==(const RowsStamp &) const = default;
    };
    RowsStamp rowsStamp();
    // After an own write of ownRows rows of the table (rows it forgot):
    // pages read under before hold the table's rows still.
    void carryRowsStamp(const RowsStamp &before, qint64 ownRows);
    struct RowPage
    {
        int first = 0;
        RowsStamp stamp;                          // taken before its rows were read (none: not known)
        std::vector<qint64> numbers;              // the rowids, when ids is empty
        std::vector<QString> ids;
        std::shared_ptr<TPackedRows> rows;        // by place in the page; gone rows unwritten
        // Places whose row was written since (empty: none): they match no
        // identity, so the row is read again when asked for.
        std::vector<bool> forgotten;
        int size() const { return int(ids.empty() ? numbers.size() : ids.size()); }
        bool numbered() const { return ids.empty() && !numbers.empty(); }
        bool isForgotten(size_t i) const { return !forgotten.empty() && forgotten[i]; }
        // The identities as texts from now on.
        void makeTexts();
        // Whether the identity at place i is id, which is the number
        // identity of number when isNumber.
        bool idIs(size_t i, const QString &id, bool isNumber, qint64 number) const
        {
            if (isForgotten(i))
                return false;
            if (numbered())
                return isNumber && numbers[i] == number;
            return ids[i] == id;
        }
    };
    // The cached row; no row when it is not cached (or gone).
    TRowRef cachedRow(int pos, const QString &id) const;
    // The same for a row whose identity is the rowid number.
    TRowRef cachedRowOfNumber(int pos, qint64 number) const;
    // Whether the identity at pos is a rowid kept as a number (the row is
    // there by the keys read); number is then the rowid.
    bool numberIdAt(int pos, qint64 &number);
    TRowRef cachedRowOfId(const QString &id) const;
    // The newest page holding the row of id, and its place there; null: none.
    const RowPage *cachedPageOfId(const QString &id, int &place) const;
    void forgetRow(const QString &id);
    void forgetRows();
    void storePage(RowPage page);
    // Reads the rows of page.ids straight from SQLite; false when it cannot
    // (the caller reads them through the driver, which reports the error).
    bool readPageDirect(RowPage &page);
    // Steps the page statements over the rows of ids straight on SQLite,
    // handing each row read on with the place of its identity in ids; false
    // when it cannot (identities that are no rowids, an engine error).
    // onlyColumn >= 0: the statement selects that value column alone (at
    // index 0, the row id after it); -1: every value column.
    bool stepIdsDirect(const std::vector<QString> &ids, const std::function<void(sqlite3_stmt *, int)> &row,
                       int onlyColumn = -1);
    // The same for the identities of a page.
    bool stepPageDirect(const RowPage &page, const std::function<void(sqlite3_stmt *, int)> &row);
    // The same of rowids sorted, each with its place.
    bool stepRowidsDirect(const std::vector<std::pair<qint64, int>> &wanted,
                          const std::function<void(sqlite3_stmt *, int)> &row, int onlyColumn = -1);
    // The statement that reads the rows of the rowids the condition names.
    QString rowidStatementSql(const QString &selectList, const QString &condition) const;
    // The select list of one value column with the row identity, or empty
    // when the query's select list is not "*" (its items may be expressions).
    QString oneColumnSelectList(int column) const;
    void readPageByDriver(RowPage &page);
    // Runs a statement of this cursor straight on SQLite, row by row; false
    // when it cannot (the caller runs it through the driver, which reports
    // the error). directValue is a column as the driver gives it.
    bool stepDirect(const QString &sql, const QList<Variant> &params, const std::function<void(sqlite3_stmt *)> &row);
    static Variant directValue(sqlite3_stmt *st, int column);
    static QString rowidKey(qint64 rowid);        // the identity of a rowid
    // The chunk holding the row at pos and the row's place in it (its chunk
    // read when needed); null when the row is gone, or when a search placed
    // it without its chunk: then placed is that row.
    const TKeyChunk *chunkAt(int pos, int &at, const KeyEntry **placed);
    QList<Variant> readRow(const QSqlQuery &q) const;
    Variant readValue(const QVariant &v, int column) const;
    // The rows before (order, id) as disjoint conditions with their values.
    QList<QPair<QString, QList<Variant>>> beforeParts(const QList<Variant> &order, const QString &id) const;
    int countRows();                              // COUNT(*) of the result now
    // SQL condition on the rows that come before (or, reversed, after) the
    // row with these order values and identity.
    QString beforeCondition(const QList<Variant> &order, const QString &id, bool after, QList<Variant> &params) const;
    // Whether the row otherId comes before the row (order, id).
    bool comesBefore(const QString &otherId, const QList<Variant> &order, const QString &id);
    bool anyRowAfter(const QList<Variant> &order, const QString &id);
    void forgetKeys(bool countToo);               // the identities read (and the count) are read again
    // -1: not among the chunks read. mayIndex: the chunks read since the
    // last search may join the index (else only a few are looked through).
    int indexedPosition(const QString &id, bool mayIndex = true);

    // The key list of an order without index.
    bool keyListWanted();
    // While it lives, the file of the table is read ahead when the order's
    // sort scans it (SQLite).
    TSqliteReadAhead sortScanReadAhead();
    // For that scan with a limit: a condition on the first order value that
    // each of the first `rows` rows of the order (reversed or not) meets,
    // with its parameters; empty where the table is small or no bound is
    // found (datasetcursorsortscan.cpp).
    QString sortScanBound(bool reversed, int rows, QList<Variant> &params);
    // Whether the identity at pos comes from the list (read now when it is
    // wanted): an order without index reads its first and last rows as chunks.
    bool fromList(int pos);
    // Whether the row at pos is one of the first or last ones an order
    // without index reads as chunks while its list is not read.
    bool atChunkedEnd(int pos) const;
    void loadKeyList();
    int keyListSize();
    QString keyListId(int i) const;
    int keyListFind(const QString &id) const;
    int keyListPlace(const QList<Variant> &order, const QString &id);

    // The snapshot's stamp: on SQLite the table file's data version (changes
    // of other connections) and this connection's count of row changes of the
    // table; elsewhere the row count. takeStamp before reading identities;
    // othersChanged after own writes that inserted or deleted tableRows rows
    // of the table and changed the result's count by resultRows.
    void takeStamp();
    // countNow: on a server, the result's row count it counted (-1 when it
    // did not count).
    bool othersChanged(int tableRows, int resultRows, int *countNow = nullptr);
    void noteOwnChanges();
    // updatesToo: updated rows count too.
    qint64 tableChangeCount(bool updatesToo = false) const;
    qint64 fileDataVersion();
    // The order values of a row; false: it is not in the result. readBack
    // gets its identity as the table reads it.
    bool orderValuesOf(const QString &id, QList<Variant> &order, QString *readBack = nullptr);
    // After an insert: the new key added to the keys read, when that is
    // possible without moving others; false: they must be read again.
    // countNow, rowsAfter: counted by the caller (countWithRowsAfter), -1: not.
    bool placeNewKey(const QString &id, const QList<Variant> &order, int known, int countNow = -1, int rowsAfter = -1);
    // The result's rows now, and those after the row (order, id), in one
    // statement; itself: whether the row is in the result (1) or not (0).
    void countWithRowsAfter(const QList<Variant> &order, const QString &id, int &count, int &after,
                            int *itself = nullptr);
    // The rest of an insert once the statement ran: the row as the table
    // gives it back, its place among the keys read (or they are read again).
    QString keepInsertedRow(QString id, int known);
    // The identity is a key of whole-number columns (as every read gives it).
    bool wholeNumberKey(const QString &id) const;
    bool rowInResult(const QString &id);
    bool touchesOrder(const QList<int> &columns) const;
    // The identity a row gets from an update of these columns; empty when
    // its identity stays.
    QString identityAfterUpdate(const QList<int> &columns, const QList<Variant> &newValues) const;

    TDatabase *m_db;
    TCursorPlan m_plan;
    TSelectParts m_parts;
    bool m_lazy = false;
    bool m_opened = false;
    QString m_qual;                               // alias or table reference
    QStringList m_idColumns;                      // identity expressions (unqualified)
    bool m_dbKey = false;                         // Firebird RDB$DB_KEY
    bool m_rowid = false;                         // SQLite rowid
    int m_columns = 0;
    TFieldDefs m_defs;
    int m_keyChunk, m_rowPage, m_heldChunks;

    int m_count = -1;
    std::map<int, TKeyChunk> m_chunks;
    // When each chunk was last asked for a row (a count of uses): the one
    // unused the longest goes first.
    std::map<int, quint64> m_chunkUsed;
    quint64 m_useClock = 0;
    int m_lastUsedChunk = -1;                     // stamped last: its rows need no new stamp
    void noteChunkUsed(int chunk);
    // Rows a search placed by counting, without reading the chunk around
    // them (SQLite): position -> key. A chunk read later takes their place;
    // whatever moves positions forgets them with the chunks.
    std::map<int, KeyEntry> m_placed;
    static constexpr size_t kPlacedLimit = 256;
    static constexpr int kPlacedRun = 16;          // keys read after a placed row at a time
    void place(int pos, const KeyEntry &key);
    void dropFarChunks(int kept);
    // Whether the row at pos exists, told by the placed rows: one at or after
    // it, or a few keys read after the nearest one before it (placed too).
    bool placedReaches(int pos);
    // On SQLite, the keys read are forgotten when another connection changed
    // the table since; the snapshot's stamp is taken anew.
    void forgetIfOthersChanged();
    void forgetChunks();                          // the chunks, their index and the placed rows
    TKeyPositions m_positionOfId;                 // positions of the chunks' identities...
    std::vector<int> m_chunksToIndex;             // ...except those of these chunks
    std::deque<RowPage> m_pages;                  // page cache, oldest first
    int m_cachedRows = 0;                         // rows in m_pages
    // The block of the page that left the cache last, when nothing else
    // holds it: the next page is read into its memory, which a walk over
    // every row would otherwise take anew from the system for each page.
    std::shared_ptr<TPackedRows> m_spareRows;
    std::shared_ptr<TPackedRows> takeRows(int rows);
    size_t m_pageRowBytes = 256;                  // bytes a row took in the page read last
    std::shared_ptr<DirectReader> m_direct;       // SQLite: the page statements
    std::shared_ptr<DirectReader> m_offered;      // those of the cursor before, until the opening
    bool m_directPages = true;
    int m_directReads = 0;                        // pages read straight from SQLite
    // The page after the last one of a walk, read ahead; taken when the walk
    // gets there and nothing changed since.
    std::unique_ptr<TSqlitePageAhead> m_pageAhead;
    bool takePageAhead(int pos);
    void startPageAhead();
    int m_ownConnectionParts = 0;
    int m_nextPage = -1;                          // where the page after the last one read starts
    int m_lastPageSize = 0;                       // the rows that page was asked for
    QString m_lastRowId;                          // the row valuesAt gave last...
    int m_lastRowPos = -1;                        // ...and its position
    QList<Variant> m_lastRow;

    std::vector<QList<Variant>> m_all;            // materialised rows

    bool m_keyList = false;                       // identities read as one list
    bool m_sortScansFile = false;                 // SQLite: that list's sort reads the table from end to end
    bool m_keyListLoaded = false;
    std::vector<qint64> m_listRowids;             // the list for rowids
    std::vector<QString> m_listIds;               // the list for other identities
    QHash<int, QList<Variant>> m_listOrder;       // order values of list positions asked for
    // The identity last made of a number (a row's fields ask for it one
    // after the other).
    QString numberId(qint64 number) const;
    mutable qint64 m_lastNumber = 0;
    mutable QString m_lastNumberId;

    QString m_schema;                             // SQLite: the schema holding the table...
    const QString &tableSchema();                 // ...found when first asked for
    QString m_dataVersionSql;                     // SQLite: the statement asking for its data_version
    QString m_rowsAfterSql, m_rowsAfterWhere;     // anyRowAfter's statement in rowid order, and its WHERE
    // insertRow's statement, and the columns it names.
    QString m_insertSql;
    QList<int> m_insertColumns;
    QHash<int, bool> m_seekable;                  // rangeSeekable per column
    QHash<int, bool> m_upperSeekable;             // upperSeekable per column
    // The conditions that a row's columns still hold these values (blobs and
    // columns that are no column of the table left out).
    void oldValueConditions(const QList<int> &columns, const QList<Variant> &oldValues, QStringList &conds,
                            QList<Variant> &params);
    QSet<QString> m_tableColumns;                 // the table's columns in capitals, read at the first delete
    bool m_tableColumnsRead = false;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared;   // runPrepared's statements
    std::map<QString, QSqlQuery> m_kept;          // runKept's statements...
    quint64 m_keptGeneration = 0;                 // ...made in this generation of the database's
    bool m_stamped = false;
    qint64 m_stampVersion = 0, m_stampChanges = 0;
};
