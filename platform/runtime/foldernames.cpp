#include "platform/runtime/foldernames.h"
#include "platform/runtime/scopeguard.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>

namespace {

// The file systems ext2, ext3 and ext4 share their magic number and their
// hashed folders.
constexpr decltype(statfs::f_type) kExtMagic = 0xEF53;
// From about this size of a folder on (some thousand entries), a part of its
// own pays for its thread.
constexpr qint64 kFolderPartBytes = 256 * 1024;
constexpr size_t kListingBytes = 64 * 1024;
constexpr qint64 kListingEnd = std::numeric_limits<qint64>::max();

quint32 nameHash(QByteArrayView name)
{
    const size_t h = qHash(name, 0);
    return quint32(quint64(h) ^ (quint64(h) >> 32));
}

// Hands the entries of a listing, from one read of it, to the part, up to
// the first at or past the position to; false once there.
bool takeEntries(int fd, const char *listing, ssize_t bytes, qint64 &at, qint64 to, TFolderNames::Part &part)
{
    for (ssize_t o = 0; o < bytes;) {
        const auto *entry = reinterpret_cast<const struct dirent64 *>(listing + o);
        o += entry->d_reclen;
        if (to != kListingEnd && at >= to)
            return false;
        at = entry->d_off;   // where the next entry is
        bool file = entry->d_type != DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target{};
            file = ::fstatat(fd, entry->d_name, &target, 0) == 0 && !S_ISDIR(target.st_mode);
        }
        if (file)
            part.add(entry->d_name, std::strlen(entry->d_name));
    }
    return true;
}

// Reads the folder's listing from where fd stands (at) up to the position to,
// after the entries of a first read already made.
void readListing(int fd, qint64 at, qint64 to, const char *first, ssize_t firstBytes, TFolderNames::Part &part)
{
    if (firstBytes > 0 && !takeEntries(fd, first, firstBytes, at, to, part))
        return;
    const std::unique_ptr<char[]> listing(new char[kListingBytes]);
    for (;;) {
        const ssize_t bytes = ::getdents64(fd, listing.get(), kListingBytes);
        if (bytes < 0) {
            part.ok = false;
            return;
        }
        if (bytes == 0 || !takeEntries(fd, listing.get(), bytes, at, to, part))
            break;
    }
}

// Where part k of n of a hashed folder's listing starts: its positions are
// the hashes of the names (31 bits) above a second hash (32 bits).
qint64 partStart(int k, int n)
{
    return k == n ? kListingEnd : qint64((quint64(1) << 63) / quint64(n) * quint64(k));
}

} // namespace

void TFolderNames::Part::add(const char *name, size_t length)
{
    names.append(char(length & 0xff));
    names.append(char(length >> 8));
    names.append(name, qsizetype(length));
    ++count;
}

void TFolderNames::index()
{
    size_t capacity = 16;
    while (capacity < size_t(m_count) * 2)
        capacity *= 2;
    m_table.assign(capacity, 0);
    const size_t mask = capacity - 1;
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_names.constData());
    for (qsizetype at = 0; at < m_names.size();) {
        const qsizetype length = bytes[at] | (qsizetype(bytes[at + 1]) << 8);
        const quint32 hash = nameHash(QByteArrayView(m_names.constData() + at + 2, length));
        size_t slot = hash & mask;
        while (m_table[slot] != 0)
            slot = (slot + 1) & mask;
        m_table[slot] = (quint64(hash) << 32) | quint64(at + 1);
        at += 2 + length;
    }
}

bool TFolderNames::contains(QByteArrayView name, quint32 hash) const
{
    if (m_table.empty())
        return false;
    const size_t mask = m_table.size() - 1;
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_names.constData());
    for (size_t slot = hash & mask; m_table[slot] != 0; slot = (slot + 1) & mask) {
        const quint64 value = m_table[slot];
        if (quint32(value >> 32) != hash)
            continue;
        const qsizetype at = qsizetype(quint32(value)) - 1;
        const qsizetype length = bytes[at] | (qsizetype(bytes[at + 1]) << 8);
        if (length == name.size() && std::memcmp(m_names.constData() + at + 2, name.data(), size_t(length)) == 0)
            return true;
    }
    return false;
}

bool TFolderNames::worthReading(qsizetype wanted, qint64 folderBytes)
{
    // Reading a folder costs about as much per name as a thirtieth of a look
    // at a file; a folder's size tells roughly how many names it holds (at
    // least sixteen bytes a name on the usual file systems).
    return wanted >= 32 && qint64(wanted) * 30 >= folderBytes / 16;
}

bool TFolderNames::Read(const QByteArray &folder, qsizetype wanted, int maxParts)
{
    m_names.clear();
    m_table.clear();
    m_count = 0;
    m_readParts = 0;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto closeFolder = onScopeExit([fd] { ::close(fd); });
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !worthReading(wanted, st.st_size))
        return false;
    const std::unique_ptr<char[]> first(new char[kListingBytes]);
    const ssize_t firstBytes = ::getdents64(fd, first.get(), kListingBytes);
    if (firstBytes < 0)
        return false;
    // A hashed folder tells it by the position after its first entry ("."):
    // a hash, far beyond the folder's size, where a plain one has the length
    // of the entry.
    int parts = 1;
    struct statfs fs{};
    if (maxParts > 1 && st.st_size >= kFolderPartBytes && firstBytes > 0 && ::fstatfs(fd, &fs) == 0
        && fs.f_type == kExtMagic && reinterpret_cast<const struct dirent64 *>(first.get())->d_off > st.st_size)
        parts = int(std::min<qint64>(maxParts, st.st_size / kFolderPartBytes));
    std::vector<Part> partsRead(static_cast<size_t>(parts));
    for (Part &part : partsRead)
        part.names.reserve(qsizetype(st.st_size / parts));
    {
        std::vector<std::jthread> threads;   // joined when they go out of scope
        for (int k = 1; k < parts; ++k)
            threads.emplace_back([&, k] {
                Part &part = partsRead[size_t(k)];
                const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (own < 0) {
                    part.ok = false;
                    return;
                }
                const auto closeOwn = onScopeExit([own] { ::close(own); });
                const qint64 from = partStart(k, parts);
                if (::lseek(own, from, SEEK_SET) != from) {
                    part.ok = false;
                    return;
                }
                readListing(own, from, partStart(k + 1, parts), nullptr, 0, part);
            });
        readListing(fd, 0, partStart(1, parts), first.get(), firstBytes, partsRead[0]);
    }
    if (!std::all_of(partsRead.cbegin(), partsRead.cend(), [](const Part &p) { return p.ok; }))
        return false;
    // one buffer and one table: a name is looked for once, not in each part
    m_names = std::move(partsRead[0].names);
    m_count = partsRead[0].count;
    for (size_t k = 1; k < partsRead.size(); ++k) {
        m_names.append(partsRead[k].names);
        m_count += partsRead[k].count;
    }
    index();
    m_readParts = parts;
    return true;
}

bool TFolderNames::contains(QByteArrayView name) const
{
    return contains(name, nameHash(name));
}

void TFolderNames::containsEach(const QByteArrayView *names, qsizetype count, bool *found) const
{
    if (m_table.empty()) {
        std::fill(found, found + count, false);
        return;
    }
    // Three steps a name, each kAhead names behind the one before: its hash
    // and its slot fetched; the slot looked at and the bytes of the name
    // there with the same hash fetched; the names compared. A name whose
    // first match of its hash is another name is looked for again.
    constexpr qsizetype kAhead = 8;
    const size_t mask = m_table.size() - 1;
    const quint64 *const table = m_table.data();
    const char *const bytes = m_names.constData();
    quint32 hashes[2 * kAhead];
    quint64 candidates[kAhead];   // the value of the slot found, 0 for none
    // The steps in reverse, each before the next one takes its place in the rings.
    for (qsizetype i = 0; i < count + 2 * kAhead; ++i) {
        if (const qsizetype k = i - 2 * kAhead; k >= 0) {
            const quint64 candidate = candidates[k % kAhead];
            bool there = false;
            if (candidate != 0) {
                const qsizetype at = qsizetype(quint32(candidate)) - 1;
                const qsizetype length = quint8(bytes[at]) | (qsizetype(quint8(bytes[at + 1])) << 8);
                there = (length == names[k].size() && std::memcmp(bytes + at + 2, names[k].data(), size_t(length)) == 0)
                        || contains(names[k], hashes[k % (2 * kAhead)]);
            }
            found[k] = there;
        }
        if (const qsizetype j = i - kAhead; j >= 0 && j < count) {
            const quint32 hash = hashes[j % (2 * kAhead)];
            quint64 candidate = 0;
            for (size_t slot = hash & mask; table[slot] != 0; slot = (slot + 1) & mask)
                if (quint32(table[slot] >> 32) == hash) {
                    candidate = table[slot];
                    __builtin_prefetch(bytes + (quint32(candidate) - 1));
                    break;
                }
            candidates[j % kAhead] = candidate;
        }
        if (i < count) {
            const quint32 hash = nameHash(names[i]);
            hashes[i % (2 * kAhead)] = hash;
            __builtin_prefetch(table + (hash & mask));
        }
    }
}
