// The rows of a lazy cursor: pages of rows by identity, the cache that keeps
// the pages read last, and on SQLite the reader that steps the page statement
// itself (prepared once per number of identities, the identities bound)
// instead of letting the Qt driver copy every row into its own cache first.
//
// The values come out exactly as through the driver: each column becomes the
// QVariant the Qt SQLite driver makes of it (integer, double, text from
// UTF-16, bytes, null text) and then the field type's conversion.
#include "platform/db/bookmark.h"
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/field.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlitepageahead.h"
#include "platform/db/sqlitereadahead.h"
#include "platform/db/sqlitestep.h"
#include "platform/db/statementlog.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"

#include <QElapsedTimer>
#include <QSqlResult>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace {

constexpr int kDefaultKeyChunk = 2000;
constexpr int kDefaultRowPage = 64;
constexpr int kHeldKeys = 64000;      // identities held in chunks at most, by default
constexpr int kMinBound = 8;
constexpr int kMaxBound = 512;
// Rowids read by one range when the range holds at most so many rowids for
// each row wanted.
constexpr quint64 kRangeSpread = 2;
// From so many rows on, the file is read ahead while they are stepped through.
constexpr size_t kReadAheadRows = 1024;

} // namespace

QString TRowCursor::rowidKey(qint64 rowid)
{
    return numberIdentity(rowid);
}

namespace {

// A rowid identity ("I" and the number) without decoding the tuple.
bool rowidOfId(const QString &id, qint64 &rowid)
{
    if (id.size() > 1 && id[0] == QLatin1Char('I')) {
        bool ok = false;
        rowid = QStringView(id).mid(1).toLongLong(&ok);
        if (ok)
            return true;
    }
    const QList<Variant> v = DecodeKeyTuple(id);
    if (v.size() != 1 || v[0].type() != VarType::Integer)
        return false;
    rowid = v[0].toInt64();
    return true;
}

// The value of a field of type t, as FieldValueFromSql makes it of the
// driver's value, written into a row of a block: the common pairs of stored
// kind and field type without a QVariant or Variant in between.
void packValue(TPackedRows &rows, sqlite3_stmt *st, int c, TFieldType t)
{
    // The column's value is asked for once; its type, bytes and number are
    // then read from it without the statement's lock and error check per call.
    sqlite3_value *value = sqlite3_column_value(st, c);
    const int kind = sqlite3_value_type(value);
    if (kind == SQLITE_NULL) {
        rows.addNull();
        return;
    }
    switch (t) {
    case ftString: case ftFixedChar: case ftWideString:
    case ftMemo: case ftFmtMemo: case ftOraClob:
        if (kind == SQLITE_TEXT) {
            const auto *utf8 = reinterpret_cast<const char *>(sqlite3_value_text(value));
            int bytes = sqlite3_value_bytes(value);
            // CHAR columns lose their padding; text blobs keep every blank.
            const bool padded = t == ftString || t == ftFixedChar || t == ftWideString;
            if (utf8 && sqliteAsciiText(utf8, bytes)) {
                if (padded)
                    while (bytes > 0 && utf8[bytes - 1] == ' ')
                        --bytes;
                rows.addLatin1(utf8, bytes);
                return;
            }
            // Well-formed UTF-8 decodes alike in SQLite and Qt: straight from
            // the stored bytes, without SQLite's UTF-16 copy and a QVariant.
            // Other bytes (and a leading byte-order mark, which decoders
            // treat apart) take the driver's way, which SQLite translates.
            const bool mark = bytes >= 3 && std::memcmp(utf8, "\xEF\xBB\xBF", 3) == 0;
            if (utf8 && !mark && IsValidUtf8(QByteArrayView(utf8, bytes))) {
                if (padded)
                    while (bytes > 0 && utf8[bytes - 1] == ' ')
                        --bytes;
                rows.add(Variant(QString::fromUtf8(utf8, bytes)));
                return;
            }
        }
        break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        if (kind == SQLITE_INTEGER) {
            rows.addInteger(qint64(sqlite3_value_int64(value)));
            return;
        }
        break;
    case ftFloat: case ftCurrency: case ftBCD:
        if (kind == SQLITE_FLOAT) {
            rows.addFloat(sqlite3_value_double(value));
            return;
        }
        if (kind == SQLITE_INTEGER) {
            rows.addFloat(double(sqlite3_value_int64(value)));
            return;
        }
        break;
    case ftDate: case ftTime: case ftDateTime:
        // Dates are stored as ISO text: read from the stored bytes without
        // their UTF-16 copy; any other text takes the general parser.
        if (kind == SQLITE_TEXT) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            double day = 0;
            if (text && IsoDateTextToDayCount(QLatin1StringView(text, sqlite3_value_bytes(value)), day)) {
                rows.add(Variant::fromDate(day));
                return;
            }
        } else if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) {
            rows.add(Variant::fromDate(sqlite3_value_double(value)));
            return;
        }
        break;
    default:
        break;
    }
    rows.add(FieldValueFromSql(sqliteColumnValue(st, c), t));
}

// Packs the current row of st, its first columns values of the types typeOf
// gives, into rows at place.
template <class TypeOf>
void packRow(TPackedRows &rows, sqlite3_stmt *st, int place, int columns, TypeOf typeOf)
{
    rows.beginRow(place);
    for (int c = 0; c < columns; ++c)
        packValue(rows, st, c, typeOf(c));
    rows.endRow();
}

} // namespace

// The page statements of one connection, by the number of identities they
// bind. Held as Qt queries, so that closing the connection finalizes them;
// the statements are stepped directly.
struct TRowStatements
{
    sqlite3 *handle = nullptr;
    std::map<std::pair<int, int>, QSqlQuery> statements; // by (bound, the one column or -1 for all)
    QString rangeSql;         // the text of the range statement (the driver's own names its parameters)
    bool rangeRead = false;   // a page was read by a range of rowids
};

namespace {

// The condition on the rowid of the statement that reads a range of rowids.
QString rowidRangeCondition()
{
    return QStringLiteral("BETWEEN ? AND ?");
}

} // namespace

TRowCursor::TRowCursor(TDatabase *db, TCursorPlan plan, int keyChunk, int rowPage, int heldChunks)
    : m_db(db), m_plan(std::move(plan)), m_keyChunk(keyChunk > 0 ? keyChunk : kDefaultKeyChunk),
      m_rowPage(rowPage > 0 ? rowPage : kDefaultRowPage),
      m_heldChunks(heldChunks > 0 ? heldChunks : std::max(4, kHeldKeys / m_keyChunk))
{
}

TRowCursor::~TRowCursor() = default;

// ---------------------------------------------------------------- statements

bool TRowCursor::stepDirect(const QString &sql, const QList<Variant> &params,
                            const std::function<void(sqlite3_stmt *)> &row)
{
    if (!m_directPages)
        return false;
    static const bool trace = qEnvironmentVariableIntValue("QV_TRACE_SQL") != 0;
    QElapsedTimer timer;
    if (trace)
        timer.start();
    const DirectStatement statement = prepareDirect(sql);
    sqlite3_stmt *st = statement.get();
    if (!st)
        return false;
    // Bound as the driver binds the same values.
    NoteStatement(m_db, sql);
    const int rc = sqliteRun(st, driverValues(params), row);
    if (trace)
        std::fprintf(stderr, "[sql %.1f ms] %s (direct)\n", timer.nsecsElapsed() / 1e6, qPrintable(sql.left(300)));
    return rc == SQLITE_DONE;
}

Variant TRowCursor::directValue(sqlite3_stmt *st, int column)
{
    return Variant::fromQVariant(sqliteColumnValue(st, column));
}

// ---------------------------------------------------------------- cache

void TRowCursor::RowPage::makeTexts()
{
    if (!ids.empty())
        return;
    ids.reserve(numbers.size());
    for (const qint64 n : numbers)
        ids.push_back(rowidKey(n));
    numbers.clear();
}

TRowRef TRowCursor::cachedRow(int pos, const QString &id) const
{
    qint64 number = 0;
    const bool isNumber = identityNumber(id, number);
    // Newest first: a walk asks the page read last.
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it) {
        const int i = pos - it->first;
        if (i >= 0 && i < it->size() && it->idIs(size_t(i), id, isNumber, number))
            return TRowRef(it->rows, i);
    }
    return {};
}

TRowRef TRowCursor::cachedRowOfNumber(int pos, qint64 number) const
{
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it) {
        const int i = pos - it->first;
        if (i < 0 || i >= it->size() || it->isForgotten(size_t(i)))
            continue;
        if (it->numbered() ? it->numbers[size_t(i)] == number : it->ids[size_t(i)] == rowidKey(number))
            return TRowRef(it->rows, i);
    }
    return {};
}

const TRowCursor::RowPage *TRowCursor::cachedPageOfId(const QString &id, int &place) const
{
    qint64 number = 0;
    const bool isNumber = identityNumber(id, number);
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it)
        for (int i = 0, n = it->size(); i < n; ++i)
            if (it->idIs(size_t(i), id, isNumber, number) && !it->rows->isGone(i)) {
                place = i;
                return &*it;
            }
    return nullptr;
}

TRowRef TRowCursor::cachedRowOfId(const QString &id) const
{
    int place = 0;
    const RowPage *page = cachedPageOfId(id, place);
    return page ? TRowRef(page->rows, place) : TRowRef();
}

void TRowCursor::forgetRow(const QString &id)
{
    // The row is read again when asked for: its identity no longer matches.
    qint64 number = 0;
    const bool isNumber = identityNumber(id, number);
    for (RowPage &p : m_pages) {
        for (int i = 0, n = p.size(); i < n; ++i) {
            if (!p.idIs(size_t(i), id, isNumber, number))
                continue;
            p.forgotten.resize(size_t(n));
            p.forgotten[size_t(i)] = true;
        }
    }
    m_lastRowId.clear();
}

void TRowCursor::forgetRows()
{
    m_pages.clear();
    m_cachedRows = 0;
    m_lastRowId.clear();
}

void TRowCursor::storePage(RowPage page)
{
    // A page read again replaces the ones it overlaps.
    const int first = page.first, last = page.first + page.size();
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it->first < last && it->first + it->size() > first) {
            m_cachedRows -= it->size();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    m_cachedRows += page.size();
    m_pages.push_back(std::move(page));
    while (m_cachedRows > kRowCacheLimit && m_pages.size() > 1) {
        m_cachedRows -= m_pages.front().size();
        if (m_pages.front().rows.use_count() == 1)
            m_spareRows = std::move(m_pages.front().rows);
        m_pages.pop_front();
    }
    m_lastRowId.clear();
}

std::shared_ptr<TPackedRows> TRowCursor::takeRows(int rows)
{
    if (!m_spareRows || m_spareRows.use_count() != 1)
        return std::make_shared<TPackedRows>(rows);
    std::shared_ptr<TPackedRows> block = std::move(m_spareRows);
    block->reset(rows);
    return block;
}

int TRowCursor::pagesReadAhead() const { return m_pageAhead ? m_pageAhead->pagesTaken() : 0; }

int TRowCursor::pageAheadThreads() const { return m_pageAhead ? m_pageAhead->threadsStarted() : 0; }

int TRowCursor::pageAheadFrom() const
{
    return m_pageAhead && m_pageAhead->pending() ? m_pageAhead->first() : -1;
}

void TRowCursor::waitForPageAhead()
{
    if (m_pageAhead)
        m_pageAhead->wait();
}

bool TRowCursor::takePageAhead(int pos)
{
    if (!m_pageAhead || !m_pageAhead->pending() || pos < m_pageAhead->first() || pos >= m_pageAhead->last())
        return false;
    RowPage page;
    page.first = m_pageAhead->first();
    m_db->checkTransactionUsable();
    // Uncommitted changes of this connection are not in the page.
    sqlite3 *h = sqliteHandle(m_db->connection());
    if (!m_pageAhead->take(page.numbers, page.rows) || !h || !sqlite3_get_autocommit(h))
        return false;
    // The identities are still those the page was read for.
    for (int i = 0; i < page.size(); ++i) {
        qint64 number = 0;
        if (!numberIdAt(page.first + i, number) || number != page.numbers[size_t(i)])
            return false;
    }
    m_nextPage = page.first + page.size();
    m_lastPageSize = page.size();
    m_pageRowBytes = std::max<size_t>(16, page.rows->byteCount() / size_t(page.size()) + 1);
    ++m_directReads;
    storePage(std::move(page));
    startPageAhead();
    return true;
}

void TRowCursor::startPageAhead()
{
    // Only a walk under way in pages larger than a screen's (a control that
    // loads every row asked for them), over rowids in the table's order.
    if (m_rowPage <= kDefaultRowPage || m_lastPageSize < m_rowPage || m_nextPage < 0 || !m_rowid || !m_directPages
        || !isSqlite(m_db) || (m_pageAhead && !m_pageAhead->usable()))
        return;
    sqlite3 *h = sqliteHandle(m_db->connection());
    if (!h || !sqlite3_get_autocommit(h))
        return;
    // The file of the table: the schema of the rowid column of the range
    // statement the walk read its last page with (a table folder attaches
    // each table's file).
    const bool rangeRead = m_direct && m_direct->handle == h && m_direct->rangeRead;
    const auto range = rangeRead ? m_direct->statements.find({0, -1}) : decltype(m_direct->statements.end())();
    sqlite3_stmt *rangeStatement = rangeRead && range != m_direct->statements.end()
                                       ? sqliteStatementOf(range->second)
                                       : nullptr;
    const char *schema = rangeStatement ? sqlite3_column_database_name(rangeStatement, m_columns) : nullptr;
    const char *file = schema ? sqlite3_db_filename(h, schema) : nullptr;
    if (!file || !*file)
        return;
    const int first = m_nextPage;
    const int size = std::clamp(2 * m_lastPageSize, m_rowPage, 4 * m_rowPage);
    std::vector<qint64> numbers;
    numbers.reserve(size_t(size));
    for (int p = first; p < first + size && hasRow(p); ++p) {
        qint64 number = 0;
        if (!numberIdAt(p, number) || (!numbers.empty() && number <= numbers.back()))
            return;
        numbers.push_back(number);
    }
    if (numbers.size() < size_t(kMinBound)
        || quint64(numbers.back()) - quint64(numbers.front()) >= quint64(numbers.size()) * kRangeSpread)
        return;
    if (!m_pageAhead) {
        // The thread prepares the same range statement on its own connection.
        std::vector<TFieldType> types;
        for (int c = 0; c < m_columns; ++c)
            types.push_back(m_defs[c].DataType);
        m_pageAhead = std::make_unique<TSqlitePageAhead>(
            QByteArray(file), QByteArray(sqlite3_sql(rangeStatement)), m_columns + 1,
            [types = std::move(types)](sqlite3_stmt *st, TPackedRows &rows, int place) {
                packRow(rows, st, place, int(types.size()), [&types](int c) { return types[size_t(c)]; });
            });
    }
    std::shared_ptr<TPackedRows> rows = takeRows(int(numbers.size()));
    rows->reserveBytes(numbers.size() * m_pageRowBytes + 64);
    m_pageAhead->start(first, std::move(numbers), std::move(rows));
}

void TRowCursor::loadPage(int pos)
{
    if (takePageAhead(pos))
        return;
    int first = pos / m_rowPage * m_rowPage;
    int size = m_rowPage;
    if (m_nextPage >= 0 && pos >= m_nextPage && pos < m_nextPage + m_rowPage) {
        // Pages read one after the other (a walk through the rows) grow,
        // each twice the one before (at least a page), to four pages: fewer
        // statements for the same rows.
        first = m_nextPage;
        size = std::clamp(2 * m_lastPageSize, m_rowPage, 4 * m_rowPage);
    } else if (m_rowPage > kDefaultRowPage) {
        // A page away from the last one (the first screen, a jump, a row
        // gone back to) reads a screen's rows however large the pages asked
        // for: a walk that goes on from it grows its pages from there.
        first = pos / kDefaultRowPage * kDefaultRowPage;
        size = kDefaultRowPage;
    }
    int last = first + size;
    // On a server, a row placed without the keys of its chunk (a post added
    // it): its page is the run of placed rows around it, so that no keys are
    // read for rows nobody asked for.
    if (!isSqlite(m_db) && m_lazy && !m_keyList && !m_chunks.count(pos / m_keyChunk) && m_placed.count(pos)) {
        int from = pos;
        while (from > first && m_placed.count(from - 1))
            --from;
        int to = pos + 1;
        while (to < last && m_placed.count(to))
            ++to;
        first = from;
        last = to;
    }
    // A page at an end of an order without index read as chunks stays
    // there: its neighbours inside would read the whole list.
    if (atChunkedEnd(pos)) {
        while (first < pos && !atChunkedEnd(first))
            ++first;
        while (last > pos + 1 && !atChunkedEnd(last - 1))
            --last;
    }
    m_nextPage = last;
    m_lastPageSize = last - first;
    RowPage page;
    page.first = first;
    page.numbers.reserve(size_t(last - first));
    for (int p = first; p < last && hasRow(p); ++p) {
        qint64 number = 0;
        if (page.ids.empty() && numberIdAt(p, number)) {
            page.numbers.push_back(number);
            continue;
        }
        page.makeTexts();
        page.ids.push_back(idAt(p));
    }
    const int n = page.size();
    if (n == 0)
        return;
    // Before the rows: a commit between the two leaves a stamp older than
    // the rows, which an edit then reads again.
    page.stamp = rowsStamp();
    page.rows = takeRows(n);
    // About the bytes of the last page a row: one block, grown rarely.
    page.rows->reserveBytes(size_t(n) * m_pageRowBytes + 64);
    if (!(m_rowid && m_directPages && isSqlite(m_db) && readPageDirect(page))) {
        page.makeTexts();
        page.rows = std::make_shared<TPackedRows>(n);
        // On a server every statement is a round trip and its rows travel:
        // the rows of the page cached at the same place are taken from the
        // cache (as asking for them there would), only the others are read.
        RowPage unread;
        std::vector<int> unreadAt;
        for (int i = 0; i < n; ++i) {
            const TRowRef row = isSqlite(m_db) ? TRowRef() : cachedRow(first + i, page.ids[i]);
            if (row.isRow()) {
                page.rows->setRow(i, row.toList());
            } else {
                unread.ids.push_back(page.ids[i]);
                unreadAt.push_back(i);
            }
        }
        if (unreadAt.size() == page.ids.size()) {
            readPageByDriver(page);
        } else if (!unreadAt.empty()) {
            unread.rows = std::make_shared<TPackedRows>(int(unread.ids.size()));
            readPageByDriver(unread);
            for (size_t k = 0; k < unreadAt.size(); ++k)
                page.rows->copyRow(unreadAt[k], *unread.rows, int(k));
        }
    }
    if (n > 0)
        m_pageRowBytes = std::max<size_t>(16, page.rows->byteCount() / size_t(n) + 1);
    storePage(std::move(page));
    startPageAhead();
}

void TRowCursor::readPageByDriver(RowPage &page)
{
    QHash<QString, int> slot;
    QList<Variant> params;
    QStringList parts;
    for (int i = 0; i < int(page.ids.size()); ++i) {
        const QString &id = page.ids[i];
        if (id.isEmpty() || slot.contains(id))
            continue;
        slot.insert(id, i);
        if (m_rowid) {
            qint64 rowid = 0;
            if (rowidOfId(id, rowid))
                parts << QString::number(rowid);
        } else {
            parts << QLatin1Char('(') + idCondition(id, params, true) + QLatin1Char(')');
        }
    }
    if (parts.isEmpty())
        return;
    const QString cond = m_rowid ? m_qual + QLatin1String(".rowid IN (") + parts.join(QLatin1Char(',')) + QLatin1Char(')')
                                 : parts.join(QLatin1String(" OR "));
    QSqlQuery q = run(QLatin1String("SELECT ") + rowSelectList() + QLatin1String(" FROM ") + m_parts.tableRef
                          + QLatin1Char(' ') + m_parts.alias + QLatin1String(" WHERE ") + cond,
                      params, QStringLiteral("Datensätze lesen"));
    while (fetch(q)) {
        QList<Variant> idv;
        for (int i = 0; i < m_idColumns.size(); ++i)
            idv << readId(q.value(m_columns + i));
        auto it = slot.constFind(EncodeKeyTuple(idv));
        if (it != slot.constEnd())
            page.rows->setRow(it.value(), readRow(q));
    }
}

bool TRowCursor::readPageDirect(RowPage &page)
{
    static const bool trace = qEnvironmentVariableIntValue("QV_TRACE_SQL") != 0;
    QElapsedTimer timer;
    if (trace)
        timer.start();
    const bool read = stepPageDirect(page, [this, &page](sqlite3_stmt *st, int place) {
        packRow(*page.rows, st, place, m_columns, [this](int c) { return m_defs[c].DataType; });
    });
    if (!read)
        return false;
    ++m_directReads;
    if (trace)
        std::fprintf(stderr, "[sql %.1f ms] page of %d rows from %s (direct)\n", timer.nsecsElapsed() / 1e6,
                     page.size(), qPrintable(m_parts.tableRef));
    return true;
}

bool TRowCursor::stepPageDirect(const RowPage &page, const std::function<void(sqlite3_stmt *, int)> &row)
{
    if (!page.numbered())
        return stepIdsDirect(page.ids, row);
    std::vector<std::pair<qint64, int>> wanted;
    wanted.reserve(page.numbers.size());
    for (int i = 0; i < int(page.numbers.size()); ++i)
        wanted.emplace_back(page.numbers[size_t(i)], i);
    std::sort(wanted.begin(), wanted.end());
    return stepRowidsDirect(wanted, row);
}

bool TRowCursor::stepIdsDirect(const std::vector<QString> &ids, const std::function<void(sqlite3_stmt *, int)> &row,
                               int onlyColumn)
{
    // The identities in rowid order, as SQLite returns them for an IN list,
    // each with its place in ids.
    std::vector<std::pair<qint64, int>> wanted;
    wanted.reserve(ids.size());
    for (int i = 0; i < int(ids.size()); ++i) {
        qint64 rowid = 0;
        if (ids[i].isEmpty() || !rowidOfId(ids[i], rowid))
            return false;
        wanted.emplace_back(rowid, i);
    }
    std::sort(wanted.begin(), wanted.end());
    return stepRowidsDirect(wanted, row, onlyColumn);
}

bool TRowCursor::stepRowidsDirect(const std::vector<std::pair<qint64, int>> &wanted,
                                  const std::function<void(sqlite3_stmt *, int)> &row, int onlyColumn)
{
    m_db->checkTransactionUsable();
    const QSqlDatabase connection = m_db->connection();
    sqlite3 *h = sqliteHandle(connection);
    if (!h)
        return false;
    if (!m_direct || m_direct->handle != h) {
        m_direct = std::make_shared<DirectReader>();
        m_direct->handle = h;
    }
    const int valueColumns = onlyColumn < 0 ? m_columns : 1;
    // The statement kept for the number of rowids it binds (0: a range of
    // rowids), prepared with the condition on the rowid that condition()
    // gives; null when it cannot be prepared.
    const auto statement = [&](int bound, const auto &condition) -> sqlite3_stmt * {
        const std::pair<int, int> key(bound, onlyColumn);
        auto sit = m_direct->statements.find(key);
        if (sit == m_direct->statements.end() || !sqliteStatementOf(sit->second)) {
            QSqlQuery q(connection);
            q.setForwardOnly(true);
            const QString list = onlyColumn < 0 ? rowSelectList() : oneColumnSelectList(onlyColumn);
            const QString sql = list.isEmpty() ? QString() : rowidStatementSql(list, condition());
            if (!sql.isEmpty())
                NotePrepared();
            if (sql.isEmpty() || !q.prepare(sql))
                return nullptr;
            if (key == std::pair<int, int>(0, -1))
                m_direct->rangeSql = sql;
            sit = m_direct->statements.insert_or_assign(key, std::move(q)).first;
        }
        sqlite3_stmt *st = sqliteStatementOf(sit->second);
        return st && sqlite3_column_count(st) == valueColumns + 1 ? st : nullptr;
    };
    // Steps st (bound) to its end, handing on each row among wanted[from, to)
    // (in whatever order the rows come).
    const auto step = [&](sqlite3_stmt *st, size_t from, size_t to) {
        const auto reset = onScopeExit([st] {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        });
        const auto begin = wanted.begin() + qsizetype(from), end = wanted.begin() + qsizetype(to);
        NoteStatement(m_db, QString::fromUtf8(sqlite3_sql(st)));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(st, valueColumns);
            const auto it = std::lower_bound(begin, end, std::pair<qint64, int>(rowid, -1));
            // The same row at several places (never in a snapshot) is handed on for each.
            for (auto same = it; same != end && same->first == rowid; ++same)
                row(st, same->second);
        }
        return rc == SQLITE_DONE;
    };
    // Many rows in rowid order mostly lie page after page in the file.
    const TSqliteReadAhead ahead(h, wanted.size() >= kReadAheadRows);
    // Rows close together by rowid (a walk in the table's order, where a
    // page holds a run of rowids with few gaps): one statement over their
    // range, which steps from row to row, instead of a seek for each rowid
    // of a list. A row of the range the page does not hold (one inserted
    // since its identities were read) is passed over; a row gone is missing
    // from both.
    // A few rows are read so too where the range statement is there already
    // (the opening's probe made it).
    const bool rangeKept = onlyColumn < 0 && m_direct->statements.count({0, -1}) > 0;
    if (!wanted.empty() && (wanted.size() >= size_t(kMinBound) || rangeKept)
        && quint64(wanted.back().first) - quint64(wanted.front().first) < quint64(wanted.size()) * kRangeSpread) {
        sqlite3_stmt *st = statement(0, rowidRangeCondition);
        if (!st || sqlite3_bind_int64(st, 1, wanted.front().first) != SQLITE_OK
            || sqlite3_bind_int64(st, 2, wanted.back().first) != SQLITE_OK)
            return false;
        if (onlyColumn < 0)
            m_direct->rangeRead = true;
        return step(st, 0, wanted.size());
    }
    for (size_t from = 0; from < wanted.size(); from += kMaxBound) {
        const int n = int(std::min<size_t>(kMaxBound, wanted.size() - from));
        int bound = kMinBound;
        while (bound < n)
            bound *= 2;
        sqlite3_stmt *st = statement(bound, [bound] {
            QString marks = QStringLiteral("IN (?");
            for (int i = 1; i < bound; ++i)
                marks += QLatin1String(",?");
            return marks + QLatin1Char(')');
        });
        if (!st)
            return false;
        for (int i = 0; i < n; ++i)
            if (sqlite3_bind_int64(st, i + 1, wanted[from + i].first) != SQLITE_OK) {
                sqlite3_clear_bindings(st);
                return false;
            }
        if (!step(st, from, from + size_t(n)))
            return false;
    }
    return true;
}

QString TRowCursor::rowidStatementSql(const QString &selectList, const QString &condition) const
{
    return QLatin1String("SELECT ") + selectList + QLatin1String(" FROM ") + m_parts.tableRef + QLatin1Char(' ')
           + m_parts.alias + QLatin1String(" WHERE ") + m_qual + QLatin1String(".rowid ") + condition;
}

bool TRowCursor::probeRangeStatement()
{
    if (!m_rowid || !m_directPages || !isSqlite(m_db))
        return false;
    m_db->checkTransactionUsable();
    const QSqlDatabase connection = m_db->connection();
    sqlite3 *h = sqliteHandle(connection);
    if (!h)
        return false;
    const QString sql = rowidStatementSql(rowSelectList(), rowidRangeCondition());
    // The statements of the cursor before, where it read the same rows on
    // this connection (the statements of single columns go: their names
    // came from that cursor's columns).
    std::shared_ptr<DirectReader> offered = std::move(m_offered);
    m_direct.reset();
    if (offered && offered->handle == h) {
        const auto range = offered->statements.find({0, -1});
        if (range != offered->statements.end() && sqliteStatementOf(range->second) && offered->rangeSql == sql) {
            std::erase_if(offered->statements, [](const auto &kept) { return kept.first.second >= 0; });
            offered->rangeRead = false;
            m_direct = std::move(offered);
        }
    }
    if (!m_direct) {
        QSqlQuery q(connection);
        q.setForwardOnly(true);
        NotePrepared();
        if (!q.prepare(sql))
            return false;
        if (!sqliteStatementOf(q))
            return false;
        m_direct = std::make_shared<DirectReader>();
        m_direct->handle = h;
        m_direct->rangeSql = sql;
        m_direct->statements.insert_or_assign({0, -1}, std::move(q));
    }
    sqlite3_stmt *st = sqliteStatementOf(m_direct->statements.at({0, -1}));
    NoteStatement(m_db, sql);
    // Unbound, the range is empty. Run to its end, as the driver runs a
    // statement: a schema another connection changed is read anew, and the
    // columns are the table's as it is now.
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        m_direct.reset();
        return false;
    }
    m_columns = sqlite3_column_count(st) - int(m_idColumns.size());
    m_defs = m_db->describeEmptyResult(st).mid(0, m_columns);
    return true;
}

std::vector<Variant> TRowCursor::columnOfIds(const std::vector<QString> &ids, int column)
{
    std::vector<Variant> values(ids.size(), Variant::Null());
    if (column < 0 || column >= m_columns || ids.empty())
        return values;
    if (!m_lazy) {
        for (size_t i = 0; i < ids.size(); ++i)
            values[i] = valuesOfId(ids[i]).value(column, Variant::Null());
        return values;
    }
    const TFieldType type = m_defs[column].DataType;
    if (m_rowid && m_directPages && isSqlite(m_db)) {
        // Packed as a page's rows are, one column a row; the statement
        // selects that column alone where the select list allows it (decoding
        // every column of each row took most of the time).
        TPackedRows block(int(ids.size()));
        const bool alone = !oneColumnSelectList(column).isEmpty();
        if (stepIdsDirect(
                ids,
                [&](sqlite3_stmt *st, int place) {
                    block.beginRow(place);
                    packValue(block, st, alone ? 0 : column, type);
                    block.endRow();
                },
                alone ? column : -1)) {
            for (int i = 0; i < block.count(); ++i)
                if (!block.isGone(i))
                    values[size_t(i)] = block.value(i, 0);
            ++m_directReads;
            return values;
        }
    }
    // Through the driver, a page of distinct identities a statement.
    QHash<QString, Variant> byId;
    std::vector<QString> distinct;
    {
        QSet<QString> seen;
        for (const QString &id : ids)
            if (!id.isEmpty() && !seen.contains(id)) {
                seen.insert(id);
                distinct.push_back(id);
            }
    }
    for (size_t from = 0; from < distinct.size(); from += kMaxBound) {
        RowPage page;
        page.ids.assign(distinct.begin() + qsizetype(from),
                        distinct.begin() + qsizetype(std::min(distinct.size(), from + kMaxBound)));
        page.rows = std::make_shared<TPackedRows>(int(page.ids.size()));
        readPageByDriver(page);
        for (int i = 0; i < page.rows->count(); ++i)
            if (!page.rows->isGone(i))
                byId.insert(page.ids[size_t(i)], page.rows->value(i, column));
    }
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = byId.value(ids[i], Variant::Null());
    return values;
}
