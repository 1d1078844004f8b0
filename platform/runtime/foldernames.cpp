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
    if (firstBytes > 0 && !takeEntries(fd, first, firstBytes, at, to, part)) {
        part.index();
        return;
    }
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
    part.index();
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

void TFolderNames::Part::index()
{
    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    table.assign(capacity, 0);
    const size_t mask = capacity - 1;
    const auto *bytes = reinterpret_cast<const unsigned char *>(names.constData());
    for (qsizetype at = 0; at < names.size();) {
        const qsizetype length = bytes[at] | (qsizetype(bytes[at + 1]) << 8);
        const quint32 hash = nameHash(QByteArrayView(names.constData() + at + 2, length));
        size_t slot = hash & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = (quint64(hash) << 32) | quint64(at + 1);
        at += 2 + length;
    }
}

bool TFolderNames::Part::contains(QByteArrayView name, quint32 hash) const
{
    if (table.empty())
        return false;
    const size_t mask = table.size() - 1;
    const auto *bytes = reinterpret_cast<const unsigned char *>(names.constData());
    for (size_t slot = hash & mask; table[slot] != 0; slot = (slot + 1) & mask) {
        const quint64 value = table[slot];
        if (quint32(value >> 32) != hash)
            continue;
        const qsizetype at = qsizetype(quint32(value)) - 1;
        const qsizetype length = bytes[at] | (qsizetype(bytes[at + 1]) << 8);
        if (length == name.size() && std::memcmp(names.constData() + at + 2, name.data(), size_t(length)) == 0)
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
    m_parts.clear();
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
    m_parts.resize(size_t(parts));
    for (Part &part : m_parts)
        part.names.reserve(qsizetype(st.st_size / parts));
    {
        std::vector<std::jthread> threads;   // joined when they go out of scope
        for (int k = 1; k < parts; ++k)
            threads.emplace_back([&, k] {
                Part &part = m_parts[size_t(k)];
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
        readListing(fd, 0, partStart(1, parts), first.get(), firstBytes, m_parts[0]);
    }
    const bool ok = std::all_of(m_parts.cbegin(), m_parts.cend(), [](const Part &p) { return p.ok; });
    if (!ok)
        m_parts.clear();
    return ok;
}

bool TFolderNames::contains(QByteArrayView name) const
{
    const quint32 hash = nameHash(name);
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part &p) { return p.contains(name, hash); });
}

qsizetype TFolderNames::size() const
{
    qsizetype n = 0;
    for (const Part &p : m_parts)
        n += p.count;
    return n;
}
