// The cursor's searches: Locate over index ranges where the order or an
// index in capitals allows a seek, and the candidates of recent searches kept
// while the table shows no change.
#include "platform/db/datasetcursor.h"
#include "platform/db/bookmark.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"
#include "platform/db/sqlitefilestamp.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlitereadhold.h"
#include "platform/db/sqlitereadscope.h"
#include "platform/db/sqlitestep.h"
#include "platform/db/sqltokenizer.h"
#include "platform/db/sqlitewarm.h"
#include "platform/db/statementlog.h"
#include "platform/runtime/scopeguard.h"
#include <QElapsedTimer>
#include <array>
#include <chrono>
#include <QRegularExpression>
#include <cstdio>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

// At most this many index ranges (spellings of a value's leading letters)
// for a case-insensitive Locate.
constexpr int kSeekRanges = 8;

// An ORDER BY item as a bare column name: without qualifier and quotes;
// empty for an expression or an item with a collation.
QString bareOrderColumn(QString item, const QString &qualifier)
{
    item = item.trimmed();
    if (!qualifier.isEmpty() && item.startsWith(qualifier + QLatin1Char('.'), Qt::CaseInsensitive))
        item = item.mid(qualifier.size() + 1);
    if (item.size() > 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
        item = item.mid(1, item.size() - 2);
    for (QChar c : item)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return {};
    return item;
}

} // namespace

bool TRowCursor::rangeSeekable(int column)
{
    auto it = m_seekable.constFind(column);
    if (it != m_seekable.constEnd())
        return it.value();
    bool ok = isSqlite(m_db) && m_lazy && !m_parts.orderItems.isEmpty() && column >= 0 && column < m_defs.size();
    if (ok) {
        const QString name = m_defs[column].Name;
        ok = bareOrderColumn(m_parts.orderItems[0], m_qual).compare(name, Qt::CaseInsensitive) == 0
             && sqliteColumnSeekable(sqliteHandle(m_db->connection()), QString(), m_parts.tableName, name);
    }
    m_seekable.insert(column, ok);
    return ok;
}

bool TRowCursor::upperSeekable(int column)
{
    auto it = m_upperSeekable.constFind(column);
    if (it != m_upperSeekable.constEnd())
        return it.value();
    const bool ok = isSqlite(m_db) && m_lazy && column >= 0 && column < m_defs.size()
                    && sqliteUpperIndexed(sqliteHandle(m_db->connection()), QString(), m_parts.tableName, m_defs[column].Name);
    m_upperSeekable.insert(column, ok);
    return ok;
}

int TRowCursor::locate(const QList<TLocateTerm> &terms, int options,
                       const std::function<bool(const QList<Variant> &)> &confirm, QString *foundId)
{
    int found = -1;
    locateRows(terms, options, false, [&](const LocateRow &row) {
        if (!confirm(row.values))
            return true;
        found = positionOfId(row.id, true, row.order.isEmpty() ? nullptr : &row.order);
        if (found >= 0 && foundId)
            *foundId = row.id;
        // The row read by the search is the row the dataset shows next.
        if (found >= 0 && m_lazy) {
            m_lastRowId = row.id;
            m_lastRowPos = found;
            m_lastRow = row.values;
        }
        return false;
    });
    return found;
}

bool TRowCursor::locateFirst(const QList<TLocateTerm> &terms, int options,
                             const std::function<bool(const QList<Variant> &)> &confirm, QString &id,
                             QList<Variant> &values, QList<Variant> &order)
{
    bool found = false;
    locateRows(terms, options, false, [&](const LocateRow &row) {
        if (!confirm(row.values))
            return true;
        id = row.id;
        values = row.values;
        order = row.order;
        found = true;
        return false;
    });
    return found;
}

void TRowCursor::locateCandidates(const QList<TLocateTerm> &terms, int options, bool reversed,
                                  const std::function<bool(const QString &, const QList<Variant> &)> &visit)
{
    locateRows(terms, options, reversed, [&](const LocateRow &row) { return visit(row.id, row.values); });
}

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

qint64 TRowCursor::ownChangeCount() const
{
    sqlite3 *h = m_db->sqliteConnection();
    return h ? sqlite3_total_changes64(h) : 0;
}

void TRowCursor::checkMemos(std::optional<TSqliteReadScope> &burst, qint64 &version, bool keystroke)
{
    if (m_memos.empty())
        return;
    // A write of this program, on this connection or a commit on another.
    if (ownChangeCount() != m_memoStamp.changes || sqliteTransactionsEnded() != m_memoStamp.commits) {
        m_memos.clear();
        ++m_memoDrops;
        return;
    }
    if (steadyMs() - m_memoStamp.checkedAt < TrustedStampMs)
        return;
    // The file's stamp as the memos' snapshot saw it, read without the lock:
    // no commit since (sqlitefilestamp.h).
    if (!m_memoStamp.file.isEmpty() && memoFileStamp() == m_memoStamp.file) {
        m_memoStamp.checkedAt = steadyMs();
        return;
    }
    readInBurst(burst, keystroke);
    version = fileDataVersion();
    if (version != m_memoStamp.version) {
        m_memos.clear();
        ++m_memoDrops;
        return;
    }
    m_memoStamp.checkedAt = snapshotTime();
}

void TRowCursor::readInBurst(std::optional<TSqliteReadScope> &burst, bool keystroke)
{
    if (burst)
        return;
    sqlite3 *h = m_db->sqliteConnection();
    // The transaction kept across keystrokes where it can be; else one of
    // the search's own (the scope then marks it begun, owning nothing).
    const bool held = keystroke && m_db->readHold().hold(h, TrustedStampMs, kReadHoldIdleMs);
    burst.emplace(held ? nullptr : h, m_db);
}

QByteArray TRowCursor::memoFileStamp()
{
    return sqliteFileStamp(m_db->sqliteConnection(), tableSchema().toUtf8());
}

qint64 TRowCursor::snapshotTime() const
{
    const TSqliteReadHold &hold = m_db->readHold();
    return hold.held() ? hold.since() : steadyMs();
}

std::shared_ptr<TRowCursor::SearchMemo> TRowCursor::memoFor(int field, const QString &value, const QString &where,
                                                                  const QList<Variant> &whereParams)
{
    std::shared_ptr<SearchMemo> best;
    for (const std::shared_ptr<SearchMemo> &memo : m_memos)
        if (memo->field == field && (!best || memo->value.size() > best->value.size())
            && value.startsWith(memo->value, Qt::CaseInsensitive) && memo->where == where
            && memo->whereParams == whereParams)
            best = memo;
    return best;
}

void TRowCursor::keepMemo(std::shared_ptr<SearchMemo> memo, std::optional<TSqliteReadScope> &burst, qint64 version,
                          bool keystroke)
{
    if (m_memos.empty()) {
        // The stamp of the table as the search read it: the data version in
        // the search's own read transaction.
        readInBurst(burst, keystroke);
        m_memoStamp.changes = ownChangeCount();
        m_memoStamp.commits = sqliteTransactionsEnded();
        m_memoStamp.version = version >= 0 ? version : fileDataVersion();
        m_memoStamp.file = memoFileStamp();   // in the same transaction: the stamp of what was read
        m_memoStamp.checkedAt = snapshotTime();
    }
    // A memo of the same beginning goes (its search read fewer rows, or the
    // same again).
    std::erase_if(m_memos, [&](const std::shared_ptr<SearchMemo> &m) {
        return m->field == memo->field && m->value.compare(memo->value, Qt::CaseInsensitive) == 0
               && m->where == memo->where && m->whereParams == memo->whereParams;
    });
    if (m_memos.size() >= kMemoLimit) {
        m_memos.erase(std::min_element(m_memos.begin(), m_memos.end(),
                                       [](const auto &x, const auto &y) { return x->used < y->used; }));
        ++m_memoDrops;
    }
    memo->used = ++m_memoClock;
    m_memos.push_back(std::move(memo));
}

void TRowCursor::locateRows(const QList<TLocateTerm> &terms, int options, bool reversed,
                            const std::function<bool(const LocateRow &)> &visit)
{
    const bool caseInsensitive = options & 1;
    const bool partial = options & 2;
    if (!m_lazy) {
        const int n = int(m_all.size());
        for (int i = 0; i < n; ++i) {
            const int p = reversed ? n - 1 - i : i;
            if (!visit(LocateRow{idAt(p), m_all[p], {}}))
                return;
        }
        return;
    }
    QList<Variant> params;
    const QString where = whereClause(params);
    const QList<Variant> whereParams = params;
    // An incremental search: one text column by its beginning without case,
    // in order. Its rows come from the last search's where they can.
    const TFieldDef *memoDef = terms.size() == 1 ? &m_defs[terms[0].field] : nullptr;
    const bool memoable = !reversed && caseInsensitive && partial && isSqlite(m_db) && memoDef
                          && !terms[0].value.isEmptyOrNull()
                          && (memoDef->DataType == ftString || memoDef->DataType == ftFixedChar
                              || memoDef->DataType == ftWideString);
    // The look at the file's data version and the search after it read the
    // file in one transaction: one lock for both.
    std::optional<TSqliteReadScope> burst;
    // A search of a burst of keys reads in the transaction the last one
    // left open, and leaves it open for the next (sqlitereadhold.h).
    const bool keystroke = memoable && (options & loKeystroke);
    std::optional<TSqliteReadHold::Searching> searching;
    if (keystroke)
        searching.emplace(m_db->readHold());
    qint64 version = -1;   // the data version, once asked for
    std::shared_ptr<SearchMemo> fresh;   // the memo of this search
    QString start;                       // where the candidates begin, when a memo tells
    if (memoable) {
        const QString value = terms[0].value.toString();
        checkMemos(burst, version, keystroke);
        if (const std::shared_ptr<SearchMemo> memo = memoFor(terms[0].field, value, where, params)) {
            memo->used = ++m_memoClock;
            // Every candidate of the longer beginning is one of the shorter's.
            const bool same = memo->value.size() == value.size();
            bool matched = false;
            for (const LocateRow &row : memo->rows)
                if (same || row.values.value(terms[0].field).toString().startsWith(value, Qt::CaseInsensitive)) {
                    matched = true;
                    if (!visit(row))
                        return;
                }
            if (memo->complete)
                return;
            // None of them begins so: the candidates lie beyond the last.
            if (!matched && !memo->rows.empty())
                start = memo->rows.back().values.value(terms[0].field).toString();
        }
        readInBurst(burst, keystroke);
        fresh = std::make_shared<SearchMemo>();
        fresh->field = terms[0].field;
        fresh->value = value;
        fresh->where = where;
        fresh->whereParams = params;
    }
    // The candidates read, from the first on, while they fit the memo.
    bool memoFull = false;
    auto remember = [&](const std::vector<LocateRow> &candidates) {
        for (const LocateRow &row : candidates) {
            if (fresh->rows.size() >= kMemoRows) {
                memoFull = true;
                return;
            }
            fresh->rows.push_back(row);
        }
    };
    // (A text of a valid UTF-16 has spellings to walk, the empty one none.)
    if (memoable && !m_parts.orderDesc.value(0) && rangeSeekable(terms[0].field)
        && !terms[0].value.toString().isEmpty() && terms[0].value.toString().isValidUtf16()) {
        // An incremental search on the column in ascending order walks the
        // spellings of the whole text instead of reading every row of the
        // ranges of its leading letters.
        const bool all = seekSpellings(terms[0].field, terms[0].value.toString(), where, whereParams, kFirstSeekRows,
                                       [&](const std::vector<LocateRow> &rows) {
                                           remember(rows);
                                           for (const LocateRow &row : rows)
                                               if (!visit(row))
                                                   return false;
                                           return true;
                                       },
                                       start);
        fresh->complete = all && !memoFull;
        keepMemo(std::move(fresh), burst, version, keystroke);
        return;
    }
    QStringList conds;
    // A case-insensitive search on the column the rows are ordered by walks
    // the index ranges of the value's spellings in order instead of every row.
    QString seekColumn;
    QList<TTextRange> ranges;
    // Where the column has an index in capitals: the rows whose capitals are
    // those of the text (or begin with those of its spellings, for a prefix).
    const auto narrowByCapitals = [&](int field, const QString &col, const QString &text, bool prefix) {
        if (!upperSeekable(field))
            return false;
        const QString key = QLatin1String(kUpperIndexFunction) + QLatin1Char('(') + col + QLatin1Char(')');
        QStringList any;
        if (prefix) {
            const QList<TTextRange> upper = upperPrefixRanges(text, kSeekRanges);
            if (upper.isEmpty())
                return false;
            for (const TTextRange &r : upper) {
                any << (r.high.isEmpty() ? key + QLatin1String(" >= ?") : QStringLiteral("(%1 >= ? AND %1 < ?)").arg(key));
                params << Variant(r.low);
                if (!r.high.isEmpty())
                    params << Variant(r.high);
            }
        } else {
            any << key + QLatin1String(" = ") + QLatin1String(kUpperIndexFunction) + QLatin1String("(?)");
            params << Variant(text);
        }
        // Both conditions an index over every value may have.
        conds << col + QLatin1String(" IS NOT NULL AND ") + key + QLatin1String(" IS NOT NULL AND (")
                     + any.join(QLatin1String(" OR ")) + QLatin1Char(')');
        return true;
    };
    for (const TLocateTerm &t : terms) {
        const TFieldDef &def = m_defs[t.field];
        const QString col = m_qual + QLatin1Char('.') + sqlQuoteName(def.Name, TQuoteName::WhenNeeded);
        if (t.value.isEmptyOrNull()) {
            conds << col + QLatin1String(" IS NULL");
            continue;
        }
        const bool text = def.DataType == ftString || def.DataType == ftFixedChar || def.DataType == ftWideString
                          || def.DataType == ftMemo;
        if (!text) {
            conds << col + QLatin1String(" = ?");
            params << FieldValueFromSql(t.value.toQVariant(), def.DataType);
            continue;
        }
        const QString s = t.value.toString();
        if (caseInsensitive && isSqlite(m_db)) {
            bool seeking = false;
            if (ranges.isEmpty() && rangeSeekable(t.field)) {
                ranges = foldedPrefixRanges(s, kSeekRanges);
                seeking = !ranges.isEmpty();
                if (seeking)
                    seekColumn = col;
            }
            // Else an index on the column in capitals narrows the rows to the
            // capitals of the value's spellings; they are sorted afterwards.
            if (!seeking)
                narrowByCapitals(t.field, col, s, true);
            // Folded as the confirmation compares, on the stored UTF-8 text.
            conds << QLatin1String("qv_fold_match(") + col + QLatin1String(", ?, ") + (partial ? QLatin1Char('1') : QLatin1Char('0'))
                         + QLatin1Char(')');
            params << Variant(s);
        } else if (caseInsensitive) {
            // Capitals letter by letter (ß stays one letter, as the
            // confirmation compares), so that the server's UPPER meets them.
            QString upper;
            for (char32_t c : s.toUcs4())
                upper += QString::fromUcs4(std::array<char32_t, 1>{QChar::toUpper(QChar::toCaseFolded(c))}.data(), 1);
            if (partial) {
                QString pat = upper;
                pat.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%"))
                    .replace(QLatin1Char('_'), QLatin1String("\\_"));
                conds << QLatin1String("UPPER(") + col + QLatin1String(") LIKE ? ESCAPE '\\'");
                params << Variant(pat + QLatin1Char('%'));
            } else {
                conds << QLatin1String("UPPER(") + col + QLatin1String(") = ?");
                params << Variant(upper);
            }
        } else if (partial) {
            if (s.isEmpty())
                continue;
            // The text compared exactly, among the rows an index on the
            // column in capitals gives where the column has none of its own.
            if (isSqlite(m_db) && !rangeSeekable(t.field))
                narrowByCapitals(t.field, col, s, true);
            conds << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(col);
            params << Variant(s) << Variant(s + QChar(0xFFFF));
        } else {
            // The engine would put the value in place of the column in the
            // narrowing (col = ? makes it a constant there), which then no
            // longer names the index: the comparison is written so that it
            // does not.
            const bool narrowed = isSqlite(m_db) && !rangeSeekable(t.field) && narrowByCapitals(t.field, col, s, false);
            conds << (narrowed ? QLatin1String("+") : QLatin1String()) + col + QLatin1String(" = ?");
            params << Variant(s);
        }
    }
    // Candidates of the rows the conditions hold, in order, within the
    // ranges (each a condition with its values) when there are any; false
    // when visit stopped.
    using TRangeCondition = QPair<QString, QList<Variant>>;
    auto visitRows = [&](const QList<TRangeCondition> &rangeConditions) {
        // The rows come with their values and their order values, so that
        // neither is read again for a candidate.
        QString select = QLatin1String("SELECT ") + rowSelectList();
        const int nOrder = int(m_parts.orderItems.size());
        for (int i = 0; i < nOrder; ++i)
            select += QLatin1String(", ") + m_parts.orderItems[i] + QLatin1String(" AS QV_O") + QString::number(i);
        auto ordered = [&](const QString &range) {
            QStringList all = conds;
            if (!range.isEmpty())
                all << range;   // its values follow the others'
            return select + QLatin1String(" FROM ") + m_parts.tableRef + QLatin1Char(' ') + m_parts.alias
                   + (where.isEmpty() ? QLatin1String(" WHERE ") : where + QLatin1String(" AND "))
                   + (all.isEmpty() ? QStringLiteral("1 = 1") : all.join(QLatin1String(" AND "))) + orderByClause(reversed);
        };
        const int nIds = int(m_idColumns.size());
        // Most searches take their first candidate: a few rows first, then
        // more (an incremental search a few more, for its next keystrokes).
        for (int offset = 0, batch = memoable ? int(kMemoRows) : 4;; offset += batch, batch = 32) {
            // Several ranges (SQLite) are one statement, so that a keystroke
            // takes the database's lock once: the ranges are disjoint and come
            // in the order's direction, so their parts one after the other
            // give the rows in order; each part keeps its ORDER BY through a
            // LIMIT of its own.
            QString sql;
            QList<Variant> sqlParams;
            if (rangeConditions.size() <= 1) {
                sql = ordered(rangeConditions.value(0).first) + limitClause(batch, offset);
                sqlParams = params + rangeConditions.value(0).second;
            } else {
                QStringList parts;
                for (const TRangeCondition &r : rangeConditions) {
                    parts << QLatin1String("SELECT * FROM (") + ordered(r.first) + limitClause(offset + batch, 0)
                                 + QLatin1Char(')');
                    sqlParams += params + r.second;
                }
                sql = parts.join(QLatin1String(" UNION ALL ")) + limitClause(batch, offset);
            }
            int seen = 0;
            std::vector<LocateRow> candidates;
            auto take = [&](const auto &value) {
                ++seen;
                LocateRow row;
                row.values.reserve(m_columns);
                for (int c = 0; c < m_columns; ++c)
                    row.values << readValue(value(c), c);
                QList<Variant> idv;
                for (int i = 0; i < nIds; ++i)
                    idv << readId(value(m_columns + i));
                row.id = EncodeKeyTuple(idv);
                for (int i = 0; i < nOrder; ++i)
                    row.order << Variant::fromQVariant(value(m_columns + nIds + i));
                candidates.push_back(std::move(row));
            };
            if (isSqlite(m_db)) {
                // Prepared once and stepped straight through SQLite, to its
                // end: a search per keystroke costs little more than the seek.
                runKept(sql, sqlParams, QStringLiteral("Suchen"),
                        [&](const QList<QVariant> &values) { take([&values](int i) { return values.value(i); }); });
            } else {
                const std::shared_ptr<QSqlQuery> statement = runPrepared(sql, sqlParams, QStringLiteral("Suchen"));
                QSqlQuery &q = *statement;
                // The statement stays prepared: it must not stay open (and
                // keep the database's read lock) when reading a row fails.
                const auto finished = onScopeExit([&q] { q.finish(); });
                while (fetch(q))
                    take([&q](int i) { return q.value(i); });
                q.finish();
            }
            if (memoable)
                remember(candidates);
            for (const LocateRow &row : candidates)
                if (!visit(row))
                    return false;
            if (seen < batch)
                return true;
        }
    };
    // A search that failed leaves no memo; one that read every candidate
    // leaves them all.
    QList<TRangeCondition> rangeConditions;
    // The ranges are disjoint and ascending: walked in the order's direction,
    // their candidates come in the order of the rows.
    const bool descending = m_parts.orderDesc.value(0) != reversed;
    for (int i = 0; i < ranges.size(); ++i) {
        const TTextRange &r = ranges[descending ? ranges.size() - 1 - i : i];
        const bool open = r.high.isEmpty();
        QList<Variant> rp{Variant(r.low)};
        if (!open)
            rp << Variant(r.high);
        rangeConditions << TRangeCondition{open ? seekColumn + QLatin1String(" >= ?")
                                                : QStringLiteral("%1 >= ? AND %1 < ?").arg(seekColumn),
                                           rp};
    }
    const bool all = visitRows(rangeConditions);
    if (memoable) {
        fresh->complete = all && !memoFull;
        keepMemo(std::move(fresh), burst, version, keystroke);
    }
}
