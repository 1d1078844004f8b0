#include "platform/db/sqlitepageahead.h"

#include "platform/db/packedrows.h"
#include "platform/db/sqlitereadahead.h"

#include <algorithm>
#include <sys/stat.h>
#include <sqlite3.h>

TSqlitePageAhead::TSqlitePageAhead(QByteArray file, QByteArray sql, int columns, Packer pack)
    : m_file(std::move(file)), m_sql(std::move(sql)), m_columns(columns), m_pack(std::move(pack))
{
}

TSqlitePageAhead::~TSqlitePageAhead()
{
    waitRead();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    if (m_st)
        sqlite3_finalize(m_st);
    if (m_db)
        sqlite3_close_v2(m_db);
}

void TSqlitePageAhead::waitRead()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return !m_reading; });
}

void TSqlitePageAhead::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_reading || m_stop; });
        if (m_stop)
            return;
        lock.unlock();
        read();
        lock.lock();
        m_reading = false;
        m_done.notify_all();
    }
}

void TSqlitePageAhead::drop()
{
    waitRead();
    m_pending = false;
    m_numbers.clear();
    m_rows.reset();
}

void TSqlitePageAhead::start(int first, std::vector<qint64> numbers, std::shared_ptr<TPackedRows> rows)
{
    drop();
    if (!m_usable || numbers.empty() || !rows)
        return;
    m_first = first;
    m_numbers = std::move(numbers);
    m_rows = std::move(rows);
    m_read = false;
    m_version = -1;
    m_pending = true;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_reading = true;
    }
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
        ++m_threadsStarted;
    }
    m_wake.notify_one();
}

quint64 TSqlitePageAhead::fileIdentity() const
{
    struct stat st;
    if (::stat(m_file.constData(), &st) != 0)
        return 0;
    return (quint64(st.st_dev) << 40) ^ quint64(st.st_ino);
}

bool TSqlitePageAhead::dataVersion(qint64 &version)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    const bool ok = sqlite3_step(st) == SQLITE_ROW;
    if (ok)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
}

void TSqlitePageAhead::read()
{
    if (!m_db) {
        // No busy wait: a lock in the way leaves the page to the caller.
        if (sqlite3_open_v2(m_file.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            m_usable = false;
            return;
        }
        // A file made anew under the name later is not the one read here.
        m_identity = fileIdentity();
    }
    if (!m_st
        && (sqlite3_prepare_v2(m_db, m_sql.constData(), int(m_sql.size()), &m_st, nullptr) != SQLITE_OK
            || sqlite3_column_count(m_st) != m_columns)) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
        m_usable = false;
        return;
    }
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    bool done = false;
    {
        const TSqliteReadAhead ahead(m_db, true);
        sqlite3_bind_int64(m_st, 1, m_numbers.front());
        sqlite3_bind_int64(m_st, 2, m_numbers.back());
        const int rowidColumn = sqlite3_column_count(m_st) - 1;
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(m_st, rowidColumn);
            // Rows of the range the page does not hold are passed over.
            const auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), rowid);
            if (it != m_numbers.end() && *it == rowid)
                m_pack(m_st, *m_rows, int(it - m_numbers.begin()));
        }
        sqlite3_reset(m_st);
        done = rc == SQLITE_DONE;
    }
    qint64 version = -1;
    // The version of the snapshot the rows came from, in the same transaction.
    if (done && dataVersion(version)) {
        m_version = version;
        m_read = true;
    }
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
}

bool TSqlitePageAhead::take(std::vector<qint64> &numbers, std::shared_ptr<TPackedRows> &rows)
{
    waitRead();
    if (!m_pending)
        return false;
    m_pending = false;
    qint64 now = -1;
    const bool same = m_read && dataVersion(now) && now == m_version && m_identity != 0 && fileIdentity() == m_identity;
    if (same) {
        numbers = std::move(m_numbers);
        rows = std::move(m_rows);
        ++m_taken;
    }
    m_numbers.clear();
    m_rows.reset();
    return same;
}
