// A search by the beginning of a text without case, walked spelling by
// spelling through the index of the column the rows are ordered by.
#include "platform/db/bookmark.h"
#include "platform/db/database.h"
#include "platform/db/datasetcursor.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlitereadhold.h"
#include "platform/db/sqlitereadscope.h"
#include "platform/db/sqlitestep.h"
#include "platform/db/sqltokenizer.h"
#include "platform/db/statementlog.h"
#include "platform/runtime/scopeguard.h"

#include <QElapsedTimer>
#include <algorithm>
#include <sqlite3.h>

const QString &TRowCursor::seekStatementSql(int field, const QString &where, bool bounded)
{
    // The statement of the walk, made once per column and condition.
    SeekStatement &made = m_seekStatements[bounded ? 1 : 0];
    if (made.field != field || made.where != where) {
        const QString col = m_qual + QLatin1Char('.') + sqlQuoteName(m_defs[field].Name, TQuoteName::WhenNeeded);
        // The row, its identity and order values as the other searches read
        // them, and the column once more at the end: the text the walk
        // compares.
        QString select = QLatin1String("SELECT ") + rowSelectList();
        for (int i = 0; i < m_parts.orderItems.size(); ++i)
            select += QLatin1String(", ") + m_parts.orderItems[i] + QLatin1String(" AS QV_O") + QString::number(i);
        select += QLatin1String(", ") + col + QLatin1String(" AS QV_S FROM ") + m_parts.tableRef + QLatin1Char(' ')
                  + m_parts.alias + (where.isEmpty() ? QLatin1String(" WHERE ") : where + QLatin1String(" AND ")) + col
                  + QLatin1String(" >= ?");
        if (bounded)
            select += QLatin1String(" AND ") + col + QLatin1String(" < ?");
        // Limit and offset are parameters: one statement serves every step.
        made.sql = select + orderByClause(false) + QLatin1String(" LIMIT ? OFFSET ?");
        made.field = field;
        made.where = where;
    }
    return made.sql;
}

TRowCursor::LocateRow TRowCursor::seekRow(sqlite3_stmt *st) const
{
    const int nIds = int(m_idColumns.size());
    const int nOrder = int(m_parts.orderItems.size());
    LocateRow row;
    row.values.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        row.values << readValue(sqliteColumnValue(st, c), c);
    if (nIds == 1 && !m_dbKey && sqlite3_column_type(st, m_columns) == SQLITE_INTEGER) {
        row.id = numberId(sqlite3_column_int64(st, m_columns));   // a rowid or a whole-number key
    } else {
        QList<Variant> idv;
        for (int i = 0; i < nIds; ++i)
            idv << readId(sqliteColumnValue(st, m_columns + i));
        row.id = EncodeKeyTuple(idv);
    }
    for (int i = 0; i < nOrder; ++i)
        row.order << Variant::fromQVariant(sqliteColumnValue(st, m_columns + nIds + i));
    return row;
}

bool TRowCursor::seekSpellings(int field, const QString &prefix, const QString &where,
                               const QList<Variant> &whereParams, int batch,
                               const std::function<bool(const std::vector<LocateRow> &)> &take,
                               const QString &start)
{
    const TTextRange bounds = foldedPrefixBounds(prefix);
    if (bounds.low.isEmpty())
        return true;
    const QByteArray prefixUtf8 = prefix.toUtf8();
    const bool bounded = !bounds.high.isEmpty();
    const QString &sql = seekStatementSql(field, where, bounded);
    const int textColumn = m_columns + int(m_idColumns.size()) + int(m_parts.orderItems.size());

    QString from = bounds.low;
    if (!start.isEmpty()) {
        // The text of a row that is no candidate, with every candidate after
        // it: the walk goes on from the next spelling after it, as if it had
        // just passed that row (the engine orders the UTF-8 bytes).
        const QString next = nextFoldedSpelling(prefix, start);
        if (next.isEmpty())
            return true;
        const QString begin = next.toUtf8() > start.toUtf8() ? next : start;
        if (begin.toUtf8() > bounds.low.toUtf8())
            from = begin;
    }
    int offset = 0;
    for (;;) {
        QList<Variant> params = whereParams;
        params << Variant(from);
        if (bounded)
            params << Variant(bounds.high);
        params << Variant(batch) << Variant(offset);
        sqlite3_stmt *st = keptStatement(sql, QStringLiteral("Suchen"));
        NoteStatement(m_db, sql);
        std::vector<LocateRow> rows;
        int read = 0;
        bool jump = false;
        QByteArray passed;   // the text of the first row that does not match
        {
            const auto done = onScopeExit([st] {
                sqlite3_reset(st);
                sqlite3_clear_bindings(st);
            });
            int rc = sqliteBindValues(st, driverValues(params));
            if (rc != SQLITE_OK)
                m_db->raiseError(sqliteStepError(sqlite3_db_handle(st), rc), QStringLiteral("Suchen: ") + sql);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                ++read;
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, textColumn));
                const int bytes = sqlite3_column_bytes(st, textColumn);
                if (!text || !foldedStartsWith(text, bytes, prefixUtf8)) {
                    passed = QByteArray(text, bytes);
                    jump = true;
                    break;
                }
                rows.push_back(seekRow(st));
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                m_db->raiseError(sqliteStepError(sqlite3_db_handle(st), rc), QStringLiteral("Suchen: ") + sql);
        }
        if (!rows.empty() && !take(rows))
            return false;
        if (jump) {
            // Every row up to the next spelling after it is no candidate.
            const QString next = nextFoldedSpelling(prefix, QString::fromUtf8(passed));
            if (next.isEmpty())
                return true;
            // The engine orders the UTF-8 bytes: text that is no valid UTF-8
            // may not sort as its reading does. Then the walk steps over the
            // row alone.
            if (next.toUtf8() > passed) {
                from = next;
                offset = 0;
            } else {
                offset += read;
            }
            continue;
        }
        if (read < batch)
            return true;   // the rows from there on end
        offset += batch;
        batch = std::max(batch, int(kMemoRows));
    }
}

void TRowCursor::prepareKeystrokeSearch(int column, qint64 budgetMs)
{
    if (!isSqlite(m_db) || !m_lazy || column < 0 || column >= m_defs.size())
        return;
    const TFieldType type = m_defs[column].DataType;
    if (type != ftString && type != ftFixedChar && type != ftWideString)
        return;
    sqlite3 *h = sqliteHandle(m_db->connection());
    // Inside a transaction of the program nothing is read ahead: its reads
    // are its own.
    if (!h || !sqlite3_get_autocommit(h))
        return;
    QElapsedTimer clock;
    clock.start();
    // The forms of letters every search's spellings are made of, the look at
    // the file's data version every incremental search makes (its statement
    // prepared), and the look at the indexes the first search makes, kept
    // for the others.
    prepareFoldedSpellings();
    m_db->readHold().prepare(h);
    const TSqliteReadScope scope(h, m_db);
    fileDataVersion();
    if (m_parts.orderDesc.value(0) || !rangeSeekable(column)) {
        upperSeekable(column);
        return;
    }
    QList<Variant> whereParams;
    const QString where = whereClause(whereParams);
    // Both statements of the walk prepared.
    const QString context = QStringLiteral("Suchen");
    keptStatement(seekStatementSql(column, where, true), context);
    keptStatement(seekStatementSql(column, where, false), context);
    // One seek per leading character of the column's texts, from the first
    // on: each reads the index's pages on the way to the first texts of that
    // character (a table of a million rows holds a few dozen such
    // characters), and reads on through the rows the first keystroke finds,
    // kept as the memo of the search for it. Read once, the engine keeps the
    // pages while the file stays as it is.
    keepNextLetterMemos(column, QString(), where, whereParams, clock, budgetMs);
}

void TRowCursor::prepareNextKeystroke(int column, const QString &typed, qint64 budgetMs)
{
    if (typed.isEmpty() || !isSqlite(m_db) || !m_lazy || column < 0 || column >= m_defs.size()
        || m_parts.orderDesc.value(0) || !rangeSeekable(column))
        return;
    if (!typed.isValidUtf16())
        return;
    // Marked as a search before the connection is asked for: asked outside
    // one, it ends the transaction the key's search left open, and the
    // readying would begin another at once, with a lock cycle of its own.
    const TSqliteReadHold::Searching searching(m_db->readHold());
    sqlite3 *h = m_db->sqliteConnection();
    if (!h)
        return;
    QElapsedTimer clock;
    clock.start();
    // In the transaction kept across keys (its lock taken now, not by the
    // next key); not inside one of the program's own.
    const bool held = m_db->readHold().hold(h, TrustedStampMs, kReadHoldIdleMs);
    if (!held)
        return;
    QList<Variant> whereParams;
    const QString where = whereClause(whereParams);
    // The memos of a table that changed go first; those of the same text
    // readied before, all still kept, are not read again (the same letters
    // typed anew after Backspace or in the next search).
    std::optional<TSqliteReadScope> burst;
    qint64 version = -1;
    checkMemos(burst, version, true);
    ReadiedKey key{column, typed.toCaseFolded(), where, whereParams, m_memoDrops};
    if (m_readied && m_readied->field == key.field && m_readied->typed == key.typed && m_readied->where == key.where
        && m_readied->whereParams == key.whereParams && m_readied->drops == m_memoDrops)
        return;
    m_readied.reset();
    if (keepNextLetterMemos(column, typed, where, whereParams, clock, budgetMs)) {
        key.drops = m_memoDrops;
        m_readied = std::move(key);
    }
}

bool TRowCursor::keepNextLetterMemos(int column, const QString &typed, const QString &where,
                                     const QList<Variant> &whereParams, const QElapsedTimer &clock, qint64 budgetMs)
{
    // Only the searches of a text column keep memos.
    const TFieldType type = m_defs[column].DataType;
    if (type != ftString && type != ftFixedChar && type != ftWideString)
        return true;
    // The texts that begin with typed in any case, walked by their next
    // character: one seek each to the first text with the next one.
    const TTextRange bounds = typed.isEmpty() ? TTextRange{QStringLiteral(""), QString()} : foldedPrefixBounds(typed);
    if (!typed.isEmpty() && bounds.low.isEmpty())
        return true;
    const bool bounded = !bounds.high.isEmpty();
    sqlite3_stmt *st = keptStatement(seekStatementSql(column, where, bounded), QStringLiteral("Suchen"));
    const int textColumn = m_columns + int(m_idColumns.size()) + int(m_parts.orderItems.size());
    const qsizetype n = typed.size();
    // The first seek from the smallest spelling; for no text typed from the
    // empty text, which is no null: a null binds as NULL, which no text is at
    // least, and the walk would end at once.
    QString from = bounds.low;
    // The next key is one of the letters the walk meets: the first step of
    // its search is kept as the memo the key takes its candidates from
    // (while the file's stamp shows no commit, without a lock). Letters alike
    // but for case share a search; half the memos at most, so that the keys'
    // own searches keep theirs.
    QStringList searched;   // the letters kept, case-folded
    std::optional<TSqliteReadScope> burst;
    for (int seeks = 0; seeks < 128 && searched.size() < int(kMemoLimit / 2); ++seeks) {
        if (clock.elapsed() > budgetMs)
            return false;
        QList<Variant> params = whereParams;
        params << Variant(from);
        if (bounded)
            params << Variant(bounds.high);
        params << Variant(int(kFirstSeekRows)) << Variant(0);
        const auto done = onScopeExit([st] {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        });
        if (sqliteBindValues(st, driverValues(params)) != SQLITE_OK)
            return false;
        if (const int rc = sqlite3_step(st); rc != SQLITE_ROW)
            return rc == SQLITE_DONE;
        const char *bytes = reinterpret_cast<const char *>(sqlite3_column_text(st, textColumn));
        const QString text = QString::fromUtf8(bytes, sqlite3_column_bytes(st, textColumn));
        if (text.size() > n && text.startsWith(typed, Qt::CaseInsensitive)) {
            // The next character after typed, and the text after every one
            // that has it there.
            const bool pair = text.at(n).isHighSurrogate() && text.size() > n + 1;
            const char32_t c = pair ? QChar::surrogateToUcs4(text.at(n), text.at(n + 1)) : char32_t(text.at(n).unicode());
            const QString letter = text.left(n) + QString::fromUcs4(&c, 1);
            const QString folded = letter.toCaseFolded();
            if (!searched.contains(folded)) {
                searched << folded;
                // The walk meets the spellings in the order of the search for
                // the letter, each one's texts one after the other: the first
                // text of the letter is that search's first candidate, and
                // the texts of its spelling the statement reads after it are
                // the next ones. The memo keeps them, as the search's first
                // step would (it goes on from there when they do not
                // suffice).
                auto memo = std::make_shared<SearchMemo>();
                memo->field = column;
                memo->value = letter;
                memo->where = where;
                memo->whereParams = whereParams;
                const QByteArray spelled = letter.toUtf8();
                int rc = SQLITE_ROW;
                while (rc == SQLITE_ROW && memo->rows.size() < size_t(kFirstSeekRows)) {
                    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, textColumn));
                    if (!t || !QByteArrayView(t, sqlite3_column_bytes(st, textColumn)).startsWith(spelled))
                        break;
                    memo->rows.push_back(seekRow(st));
                    rc = sqlite3_step(st);
                }
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    return false;
                // (None for a text that is no valid UTF-8: its letter, read
                // with a replacement character, is not the bytes it begins with.)
                if (!memo->rows.empty())
                    keepMemo(std::move(memo), burst, -1, false);
            }
            char32_t next = c + 1;
            if (next >= 0xD800 && next < 0xE000)
                next = 0xE000;
            if (next > 0x10FFFF)
                return true;
            from = text.left(n) + QString::fromUcs4(&next, 1);
        } else {
            // typed itself, or a text of another spelling's range that does
            // not begin so: on from the next spelling after it.
            const QString next = text.size() == n ? text + QChar(1) : nextFoldedSpelling(typed, text);
            if (next.isEmpty() || next.toUtf8() <= text.toUtf8())
                return true;
            from = next;
        }
    }
    return true;
}
