// Reading a b-tree's pages ahead: the file format's b-tree pages are walked
// from the root down to the level above the leaves with plain reads of our
// own descriptor (kept open for good: see readAheadDescriptor), each level
// announced to the kernel before it is read, and the leaves announced in runs
// of neighbouring pages.
#include "platform/db/sqlitewarm.h"
#include "platform/runtime/scopeguard.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

quint32 be16(const unsigned char *p) { return quint32(p[0]) << 8 | p[1]; }
quint32 be32(const unsigned char *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// Announces the pages (sorted, 1-based) in runs of neighbours.
void announce(int fd, std::vector<quint32> pages, int pageSize)
{
    std::sort(pages.begin(), pages.end());
    for (size_t i = 0; i < pages.size();) {
        size_t j = i + 1;
        while (j < pages.size() && pages[j] <= pages[j - 1] + 1)
            ++j;
        const off_t from = off_t(pages[i] - 1) * pageSize;
        const off_t length = off_t(pages[j - 1] - pages[i] + 1) * pageSize;
        ::posix_fadvise(fd, from, length, POSIX_FADV_WILLNEED);
        i = j;
    }
}

// Whether the page is in the page cache (asked of a mapping, which reads
// nothing); unknown counts as not.
bool pageCached(int fd, quint32 page, int pageSize)
{
    static const long systemPage = ::sysconf(_SC_PAGESIZE);
    const off_t at = off_t(page - 1) * pageSize;
    const off_t aligned = at - at % systemPage;
    const size_t length = size_t(at - aligned) + size_t(pageSize);
    void *map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, aligned);
    if (map == MAP_FAILED)
        return false;
    const auto unmap = onScopeExit([&] { ::munmap(map, length); });
    std::vector<unsigned char> resident((length + size_t(systemPage) - 1) / size_t(systemPage));
    if (::mincore(map, length, resident.data()) != 0)
        return false;
    return std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
}

// A descriptor of a table file to read ahead with, kept open until the
// program ends. Closing any descriptor of a file drops every POSIX lock this
// process holds on it, those of SQLite's connections included (another
// thread's write transaction, say): another program would then take that
// transaction's journal for one a crashed program left and roll it back under
// the writer, or write the file at the same time. So a descriptor of our own
// is never closed; one is opened per file (device and inode), for at most
// MaxFiles files, then no more reading ahead. -1 when there is none.
int readAheadDescriptor(const char *file)
{
    constexpr size_t MaxFiles = 64;
    static std::mutex mutex;
    static std::map<std::pair<quint64, quint64>, int> descriptors;
    struct stat st;
    if (::stat(file, &st) != 0)
        return -1;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto known = descriptors.find({quint64(st.st_dev), quint64(st.st_ino)});
    if (known != descriptors.end())
        return known->second;
    if (descriptors.size() >= MaxFiles)
        return -1;
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        descriptors.emplace(std::pair<quint64, quint64>(quint64(st.st_dev), quint64(st.st_ino)), -1);
        return -1;      // the descriptor stays open all the same, unused
    }
    // A file replaced between the two looks keeps the descriptor of the new one.
    descriptors.emplace(std::pair<quint64, quint64>(quint64(opened.st_dev), quint64(opened.st_ino)), fd);
    return opened.st_dev == st.st_dev && opened.st_ino == st.st_ino ? fd : -1;
}

} // namespace

bool sqliteBtreeChildren(const unsigned char *page, int pageSize, int headerAt, bool &leaf,
                         std::vector<quint32> &children)
{
    leaf = false;
    if (!page || headerAt < 0 || pageSize < headerAt + 12)
        return false;
    const unsigned char *h = page + headerAt;
    switch (h[0]) {
    case 0x0A: case 0x0D:
        leaf = true;
        return true;
    case 0x02: case 0x05:
        break;
    default:
        return false;
    }
    const quint32 cells = be16(h + 3);
    const qint64 pointersEnd = qint64(headerAt) + 12 + 2 * qint64(cells);
    if (pointersEnd > pageSize)
        return false;
    children.reserve(children.size() + cells + 1);
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 at = be16(h + 12 + 2 * i);
        if (at < pointersEnd || qint64(at) + 4 > pageSize)
            return false;
        children.push_back(be32(page + at));
    }
    children.push_back(be32(h + 8));
    return true;
}

int sqliteWarmBtree(sqlite3 *handle, const char *schema, quint32 rootPage, qint64 maxBytes)
{
    const char *file = handle ? sqlite3_db_filename(handle, schema) : nullptr;
    if (!file || !*file || rootPage == 0)
        return 0;
    const int fd = readAheadDescriptor(file);
    if (fd < 0)
        return 0;
    unsigned char header[100];
    struct stat st;
    if (::pread(fd, header, sizeof header, 0) != qint64(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0
        || ::fstat(fd, &st) != 0)
        return 0;
    const int pageSize = be16(header + 16) == 1 ? 65536 : int(be16(header + 16));
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || header[20] >= pageSize - 480)
        return 0;
    const int usable = pageSize - header[20];
    const quint64 pageCount = quint64(st.st_size) / quint64(pageSize);
    const quint64 maxPages = quint64(std::max<qint64>(maxBytes, 0)) / quint64(pageSize);

    std::vector<quint32> level{rootPage};
    std::vector<unsigned char> page(size_t(pageSize), 0);
    // A b-tree has all its leaves at one depth: the first page of a level
    // tells whether the level is the leaves. A tree of more levels than
    // SQLite ever builds is a damaged one.
    for (int depth = 0; depth < 20; ++depth) {
        if (level.size() > maxPages)
            return 0;
        for (quint32 p : level)
            if (p == 0 || p > pageCount)
                return 0;
        std::vector<quint32> next;
        for (size_t i = 0; i < level.size(); ++i) {
            if (::pread(fd, page.data(), size_t(pageSize), off_t(level[i] - 1) * pageSize) != pageSize)
                return 0;
            bool leaf = false;
            if (!sqliteBtreeChildren(page.data(), usable, level[i] == 1 ? 100 : 0, leaf, next))
                return 0;
            if (i == 0 && !leaf && level.size() > 1)
                announce(fd, {level.begin() + 1, level.end()}, pageSize);   // the rest of an interior level
            if (!leaf)
                continue;
            if (i != 0 || depth == 0)
                return 0;       // a root that is a leaf is one read anyway
            // Leaves already in the cache (a few looked at, spread over the
            // tree) need no announcing.
            const size_t step = std::max<size_t>(1, level.size() / 8);
            bool cached = true;
            for (size_t k = 0; k < level.size() && cached; k += step)
                cached = pageCached(fd, level[k], pageSize);
            if (cached)
                return 0;
            announce(fd, level, pageSize);
            return int(level.size());
        }
        level = std::move(next);
    }
    return 0;
}

bool sqliteStatementBtree(sqlite3 *handle, const QByteArray &sql, quint32 &rootPage, QByteArray &schema)
{
    if (!handle)
        return false;
    const QByteArray explain = QByteArrayLiteral("EXPLAIN ") + sql;
    sqlite3_stmt *st = nullptr;
    const auto finish = onScopeExit([&] { sqlite3_finalize(st); });
    if (sqlite3_prepare_v2(handle, explain.constData(), int(explain.size()), &st, nullptr) != SQLITE_OK || !st)
        return false;
    // Columns: addr, opcode, p1, p2, p3, ...
    int opened = 0, database = -1;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char *opcode = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        if (!opcode)
            continue;
        if (std::strcmp(opcode, "OpenWrite") == 0)
            return false;
        if (std::strcmp(opcode, "OpenRead") != 0)
            continue;
        ++opened;
        rootPage = quint32(sqlite3_column_int64(st, 3));
        database = sqlite3_column_int(st, 4);
    }
    if (rc != SQLITE_DONE || opened != 1)
        return false;
    const char *name = sqlite3_db_name(handle, database);
    if (!name)
        return false;
    schema = QByteArray(name);
    return rootPage > 0;
}
