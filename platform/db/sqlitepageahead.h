#pragma once
// The next page of a walk over a table's rows, read on a thread of its own
// while the application's thread works on the page before (a grid loading
// every record spends about a third of its time in reading its pages). The
// thread starts with the first page and waits for the next one until the
// walk is gone: a walk over a million rows reads hundreds of pages, each
// without starting a thread of its own.
//
// The thread reads through a read-only connection of its own to the same
// file, a range of rowids in one read transaction, and notes the file's
// data version in it. The page is handed over only while that version is
// still the file's (no connection, of this program or another, committed
// since, and the file at its name is still the one the thread opened), and
// the caller takes it only while its own connection has no
// transaction open (uncommitted changes there are not in the page): then the
// page holds what reading it now would give. Anything else (a statement that
// does not prepare on the second connection, a lock in the way, a commit
// since) leaves the page to be read as usual.
#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TPackedRows;

class TSqlitePageAhead
{
public:
    // Packs the current row of st (its value columns, the rowid last) into
    // rows at place.
    using Packer = std::function<void(sqlite3_stmt *st, TPackedRows &rows, int place)>;

    // file: the database file; sql: the page statement, whose two parameters
    // are the first and last rowid and whose last of its columns columns is
    // the rowid.
    TSqlitePageAhead(QByteArray file, QByteArray sql, int columns, Packer pack);
    ~TSqlitePageAhead();
    TSqlitePageAhead(const TSqlitePageAhead &) = delete;
    TSqlitePageAhead &operator=(const TSqlitePageAhead &) = delete;

    // Starts reading the rows of numbers (ascending rowids) at positions
    // first.. into rows; a page read before and not taken is dropped.
    void start(int first, std::vector<qint64> numbers, std::shared_ptr<TPackedRows> rows);
    // Whether a page is being read or waits, and the positions it covers.
    bool pending() const { return m_pending; }
    int first() const { return m_first; }
    int last() const { return m_first + int(m_numbers.size()); }
    // Waits for the page: true with its rowids and rows when it was read
    // whole and nothing was committed to the file since.
    bool take(std::vector<qint64> &numbers, std::shared_ptr<TPackedRows> &rows);
    // Waits for the thread and forgets its page.
    void drop();
    // Waits until the page is read (it stays to be taken).
    void wait() { waitRead(); }
    // False once the statement failed to prepare on the second connection:
    // starting again is of no use.
    bool usable() const { return m_usable; }
    int pagesTaken() const { return m_taken; }
    // The threads started so far (one for the walk's life).
    int threadsStarted() const { return m_threadsStarted; }

private:
    // The thread: reads each page it is given until it is stopped.
    void run();
    void read();
    bool dataVersion(qint64 &version);
    quint64 fileIdentity() const;
    // Waits until the thread has no page to read.
    void waitRead();

    QByteArray m_file, m_sql;
    int m_columns = 0;
    Packer m_pack;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;   // a page to read, or the end
    std::condition_variable m_done;   // the page is read
    bool m_reading = false;           // under m_mutex: a page given to the thread and not read yet
    bool m_stop = false;              // under m_mutex
    int m_threadsStarted = 0;
    bool m_pending = false;
    std::atomic<bool> m_usable{true};
    int m_first = 0;
    std::vector<qint64> m_numbers;
    std::shared_ptr<TPackedRows> m_rows;
    bool m_read = false;          // the thread read every row of its range
    qint64 m_version = -1;        // the file's data version it read them at
    quint64 m_identity = 0;       // device and inode of the file the connection opened
    int m_taken = 0;
};
