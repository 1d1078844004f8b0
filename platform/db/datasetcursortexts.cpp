// One column of many rows by rowid as UTF-8 text, straight from SQLite's bytes
// into one buffer: the file names of a hundred thousand selected documents
// without a Variant or string each. The rows are read in rowid order; from
// many rows on, the sorted rowids are split into parts that connections of
// their own (read-only, on the table's file) read at once on threads, each
// part a block of the file read ahead.
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/field.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlitereadahead.h"
#include "platform/db/sqlitestep.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "platform/runtime/utf8list.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using TRowidPlaces = std::vector<std::pair<qint64, int>>;

// From so many rows on, the rowids are split into parts of at least this many
// rows each, read on connections of their own.
constexpr size_t kTextPartRows = 8192;
constexpr int kTextMaxParts = 3;
constexpr int kTextBound = 512;           // rowids bound per statement
constexpr size_t kTextReadAheadRows = 1024;

bool isTextType(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftFmtMemo || t == ftOraClob;
}

// The column's value as text, as the field's value from the driver gives it
// by toString(): CHAR columns lose their padding, Null is empty.
void appendColumnText(TUtf8List &out, sqlite3_stmt *st, int c, TFieldType t)
{
    const int kind = sqlite3_column_type(st, c);
    if (kind == SQLITE_NULL) {
        out.append(QByteArrayView());
        return;
    }
    if (kind == SQLITE_TEXT && isTextType(t)) {
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        int bytes = sqlite3_column_bytes(st, c);
        // Well-formed UTF-8 decodes to the same text in SQLite and Qt; other
        // bytes and a leading byte-order mark take the driver's way.
        const bool mark = bytes >= 3 && std::memcmp(utf8, "\xEF\xBB\xBF", 3) == 0;
        if (utf8 && !mark && (sqliteAsciiText(utf8, bytes) || IsValidUtf8(QByteArrayView(utf8, bytes)))) {
            if (t == ftString || t == ftFixedChar || t == ftWideString)
                while (bytes > 0 && utf8[bytes - 1] == ' ')
                    --bytes;
            out.append(QByteArrayView(utf8, bytes));
            return;
        }
    }
    const Variant v = FieldValueFromSql(sqliteColumnValue(st, c), t);
    out.append(QByteArrayView(v.isEmptyOrNull() ? QByteArray() : v.toString().toUtf8()));
}

// The rows of a run of sorted rowids, read into texts in rowid order with
// the place of each.
struct TTextPart
{
    TRowidPlaces::const_iterator begin, end;
    TUtf8List texts;
    std::vector<int> places;
    std::vector<int> siftedOut;   // the places of the texts not kept
    bool read = false;

    // Keeps the texts keep keeps (all without keep).
    void sift(const TUtf8ListSieve &keep)
    {
        if (!keep)
            return;
        std::vector<bool> kept(places.size(), true);
        keep(texts, kept);
        size_t n = 0;
        for (size_t i = 0; i < places.size(); ++i)
            if (kept[i])
                places[n++] = places[i];
            else
                siftedOut.push_back(places[i]);
        places.resize(n);
        texts.keepOnly(kept);
    }
};

// Whether the parts' texts, one part after the other, are already in the
// order of the rowids asked for (as where they were asked for in rowid
// order): each place after the one before. With all > 0 no place may be
// missing (a row that is gone, which gives an empty text there).
bool partsFollowEachOther(const std::vector<TTextPart> &parts, size_t all)
{
    int last = -1;
    size_t placed = 0;
    for (const TTextPart &part : parts) {
        for (const int place : part.places) {
            if (place <= last)
                return false;
            last = place;
        }
        placed += part.places.size() + part.siftedOut.size();
    }
    return all == 0 || placed == all;
}

// Hands each row of the statement's result to the rowids of [begin, end) it
// belongs to (the same rowid at several places to each).
void takeRows(sqlite3_stmt *st, TRowidPlaces::const_iterator begin, TRowidPlaces::const_iterator end, int valueColumn,
              TFieldType type, TTextPart &part)
{
    const qint64 rowid = sqlite3_column_int64(st, 1);
    for (auto it = std::lower_bound(begin, end, std::pair<qint64, int>(rowid, -1)); it != end && it->first == rowid; ++it) {
        appendColumnText(part.texts, st, valueColumn, type);
        part.places.push_back(it->second);
    }
}

// Reads a part on a connection of its own, read-only on the table's file, in
// one read transaction.
bool readPartAlone(const QByteArray &file, const QByteArray &sql, TFieldType type, TTextPart &part)
{
    sqlite3 *h = nullptr;
    const auto close = onScopeExit([&h] { sqlite3_close_v2(h); });
    // used on this thread alone: its calls need not take the connection's lock
    if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(h, 5000);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return false;
    const auto finalize = onScopeExit([st] { sqlite3_finalize(st); });
    if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const auto end = onScopeExit([h] { sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr); });
    const TSqliteReadAhead ahead(h, size_t(part.end - part.begin) >= kTextReadAheadRows);
    for (auto from = part.begin; from != part.end;) {
        const auto to = from + std::min<qsizetype>(kTextBound, part.end - from);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        int i = 1;
        for (auto it = from; it != to; ++it)
            if (sqlite3_bind_int64(st, i++, it->first) != SQLITE_OK)
                return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            takeRows(st, from, to, 0, type, part);
        if (rc != SQLITE_DONE)
            return false;
        from = to;
    }
    sqlite3_reset(st);
    return true;
}

QString quotedName(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

bool TRowCursor::textsOfRowids(const std::vector<qint64> &rowids, int column, TUtf8List &out, const TUtf8ListSieve &keep)
{
    out.clear();
    if (!m_lazy || !m_rowid || !m_directPages || !isSqlite(m_db) || column < 0 || column >= m_columns)
        return false;
    const bool alone = !oneColumnSelectList(column).isEmpty();
    const TFieldType type = m_defs[column].DataType;
    TRowidPlaces wanted;
    wanted.reserve(rowids.size());
    for (int i = 0; i < int(rowids.size()); ++i)
        wanted.emplace_back(rowids[size_t(i)], i);
    std::sort(wanted.begin(), wanted.end());

    // The parts: several where many rows are read outside a transaction of
    // this program's connection (their own connections see what it sees) and
    // the table lies in a file of its own schema.
    m_db->checkTransactionUsable();
    sqlite3 *h = sqliteHandle(m_db->connection());
    if (!h)
        return false;
    int parts = 1;
    QByteArray file;
    if (alone && wanted.size() >= 2 * kTextPartRows && sqlite3_get_autocommit(h) && !m_parts.tableRef.contains(u'.')) {
        file = sqliteTablePlace(h, m_parts.tableName).file;
        if (!file.isEmpty())
            parts = int(std::clamp<size_t>(wanted.size() / kTextPartRows, 1, kTextMaxParts));
    }
    std::vector<TTextPart> pieces(static_cast<size_t>(parts));
    for (int p = 0; p < parts; ++p) {
        pieces[size_t(p)].begin = wanted.cbegin() + qsizetype(wanted.size() * size_t(p) / size_t(parts));
        pieces[size_t(p)].end = wanted.cbegin() + qsizetype(wanted.size() * size_t(p + 1) / size_t(parts));
    }
    if (parts > 1) {
        QString marks = QStringLiteral("?");
        for (int i = 1; i < kTextBound; ++i)
            marks += QLatin1String(",?");
        const QByteArray sql = (QLatin1String("SELECT ") + quotedName(m_defs[column].Name) + QLatin1String(", rowid FROM main.")
                                + quotedName(m_parts.tableName) + QLatin1String(" WHERE rowid IN (") + marks + QLatin1Char(')'))
                                   .toUtf8();
        std::vector<std::thread> threads;
        // each part is sifted on its thread once read
        const auto readPart = [&](TTextPart &part) {
            part.read = readPartAlone(file, sql, type, part);
            if (part.read)
                part.sift(keep);
        };
        for (size_t p = 1; p < pieces.size(); ++p)
            threads.emplace_back([&, p] { readPart(pieces[p]); });
        readPart(pieces[0]);
        for (std::thread &t : threads)
            t.join();
    }
    // What was not read so goes through this program's connection.
    for (TTextPart &part : pieces) {
        if (part.read) {
            ++m_ownConnectionParts;
            continue;
        }
        part.texts.clear();
        part.places.clear();
        part.siftedOut.clear();
        const TRowidPlaces run(part.begin, part.end);
        if (!stepRowidsDirect(
                run,
                [&](sqlite3_stmt *st, int place) {
                    appendColumnText(part.texts, st, alone ? 0 : column, type);
                    part.places.push_back(place);
                },
                alone ? column : -1))
            return false;
        part.sift(keep);
    }
    ++m_directReads;

    // In the rowids' order; a row that is gone gives an empty text (where
    // that is kept), a text sifted out nothing.
    bool keepGone = true;
    if (keep) {
        TUtf8List gone;
        gone.append(QByteArrayView());
        std::vector<bool> kept{true};
        keep(gone, kept);
        keepGone = kept[0];
    }
    if (partsFollowEachOther(pieces, keepGone ? rowids.size() : 0)) {
        if (pieces.size() == 1) {
            out = std::move(pieces[0].texts);
            return true;
        }
        // joined in one buffer made large enough at once
        qsizetype items = 0, bytes = 0;
        for (const TTextPart &part : pieces) {
            items += part.texts.size();
            bytes += part.texts.bytes().size();
        }
        out.reserve(items, bytes - items);
        for (TTextPart &part : pieces) {
            out.append(part.texts);
            part.texts.clear();
        }
        return true;
    }
    std::vector<std::pair<int, int>> where(rowids.size(), {keepGone ? -1 : -2, -1});   // part and item
    qsizetype bytes = 0;
    for (int p = 0; p < parts; ++p) {
        const TTextPart &part = pieces[size_t(p)];
        bytes += part.texts.bytes().size();
        for (int k = 0; k < int(part.places.size()); ++k)
            where[size_t(part.places[size_t(k)])] = {p, k};
        for (const int place : part.siftedOut)
            where[size_t(place)] = {-2, -1};
    }
    out.reserve(qsizetype(rowids.size()), bytes);
    for (const auto &[p, k] : where)
        if (p != -2)
            out.append(p < 0 ? QByteArrayView() : pieces[size_t(p)].texts.at(k));
    return true;
}
