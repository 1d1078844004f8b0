#include "platform/runtime/existingfiles.h"
#include "platform/runtime/paths.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>
#include <utility>
#include <vector>

namespace {

// Where a path's folder ends (its last "/"); -1 for a name that has no folder
// and file name to look for in it. The names are the file system's bytes
// (UTF-8, as Qt encodes file names on this system).
qsizetype folderEnd(QByteArrayView path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 && slash + 1 < path.size() ? slash : -1;
}

// Walks the names that have a folder: atFolder(folder) first for each run of
// names in one folder (names of one folder mostly come together), then
// atName(index, path, end of its folder) for each name.
template <typename AtFolder, typename AtName>
void forEachInFolderRuns(const TUtf8List &names, AtFolder atFolder, AtName atName)
{
    QByteArrayView lastFolder;
    bool inRun = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArrayView path = names.at(i);
        const qsizetype slash = folderEnd(path);
        if (slash < 0)
            continue;
        const QByteArrayView folder = path.first(slash);
        if (!inRun || folder != lastFolder) {
            inRun = true;
            lastFolder = folder;
            atFolder(folder);
        }
        atName(i, path, slash);
    }
}

} // namespace

TExistingFilesFinder::TExistingFilesFinder(qsizetype total) : m_total(total) {}

TExistingFilesFinder::~TExistingFilesFinder()
{
    waitForReading();
}

void TExistingFilesFinder::waitForReading()
{
    if (m_readingDone.load(std::memory_order_acquire))
        return;
    const std::lock_guard lock(m_joining);
    if (m_reader.joinable())
        m_reader.join();
    m_readingDone.store(true, std::memory_order_release);
}

int TExistingFilesFinder::Known(QByteArrayView path)
{
    waitForReading();
    const qsizetype slash = folderEnd(path);
    if (slash < 0)
        return -1;
    const auto read = m_read.find(path.first(slash));
    if (read == m_read.cend())
        return -1;
    return read->second.contains(path.sliced(slash + 1)) ? 1 : 0;
}

qsizetype TExistingFilesFinder::Sift(const TUtf8List &paths, std::vector<bool> &keep)
{
    waitForReading();
    qsizetype unknown = 0;
    // The names of one run of paths in a folder read ahead, looked for at once.
    std::vector<QByteArrayView> names;
    std::vector<qsizetype> places;
    std::unique_ptr<bool[]> found;
    const TFolderNames *files = nullptr;
    const auto lookUp = [&] {
        if (names.empty())
            return;
        if (!found)
            found.reset(new bool[size_t(paths.size())]);
        files->containsEach(names.data(), qsizetype(names.size()), found.get());
        for (size_t n = 0; n < names.size(); ++n)
            if (!found[n])
                keep[size_t(places[n])] = false;
        names.clear();
        places.clear();
    };
    QByteArrayView folder;   // of the paths before, with its "/"
    bool read = false;       // it was read ahead
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!keep[size_t(i)])
            continue;
        const QByteArrayView path = paths.at(i);
        if (path.isEmpty()) {
            keep[size_t(i)] = false;
            continue;
        }
        // most paths lie in the folder of the one before: no search for the last "/"
        if (folder.isEmpty() || !path.startsWith(folder) || path.size() == folder.size()
            || std::memchr(path.data() + folder.size(), '/', size_t(path.size() - folder.size()))) {
            lookUp();
            const qsizetype slash = folderEnd(path);
            if (slash < 0) {
                folder = {};
                ++unknown;
                continue;
            }
            folder = path.first(slash + 1);
            const auto it = m_read.find(path.first(slash));
            files = it == m_read.cend() ? nullptr : &it->second;
            read = files != nullptr;
        }
        if (!read) {
            ++unknown;
            continue;
        }
        names.push_back(path.sliced(folder.size()));
        places.push_back(i);
    }
    lookUp();
    return unknown;
}

void TExistingFilesFinder::ReadAhead(const QStringList &someNames)
{
    ReadAhead(TUtf8List::fromStrings(someNames));
}

void TExistingFilesFinder::ReadAhead(const TUtf8List &someNames)
{
    waitForReading();
    QHash<QByteArray, qsizetype> counts;
    qsizetype *lastCount = nullptr;
    forEachInFolderRuns(
        someNames, [&](QByteArrayView folder) { lastCount = &counts[folder.toByteArray()]; },
        [&](qsizetype, QByteArrayView, qsizetype) { ++*lastCount; });
    const qsizetype total = std::max(m_total, someNames.size());
    std::vector<std::pair<QByteArray, qsizetype>> folders;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const qsizetype expected = qsizetype(double(it.value()) * double(total) / double(someNames.size()));
        if (expected >= 32 && !m_read.contains(it.key()))
            folders.emplace_back(it.key(), expected);
    }
    if (folders.empty())
        return;
    // m_read is not touched elsewhere until the thread is joined
    m_readingDone.store(false, std::memory_order_relaxed);
    m_reader = std::thread([this, folders = std::move(folders)] {
        for (const auto &[folder, expected] : folders) {
            TFolderNames files;
            if (files.Read(folder, expected))
                m_read.emplace(folder, std::move(files));
        }
    });
}

std::vector<bool> TExistingFilesFinder::existingMask(const TUtf8List &fileNames)
{
    waitForReading();
    // 1 found, 2 not there, 0 still to look at
    std::vector<char> state(size_t(fileNames.size()), 0);
    std::map<QByteArray, QList<qsizetype>> byFolder;   // the names of folders not read yet
    const TFolderNames *lastFiles = nullptr;
    QList<qsizetype> *lastUnread = nullptr;
    forEachInFolderRuns(
        fileNames,
        [&](QByteArrayView folder) {
            const QByteArray key = folder.toByteArray();
            const auto read = m_read.find(key);
            lastFiles = read == m_read.cend() ? nullptr : &read->second;
            lastUnread = lastFiles ? nullptr : &byFolder[key];
        },
        [&](qsizetype i, QByteArrayView path, qsizetype slash) {
            if (lastFiles)
                state[size_t(i)] = lastFiles->contains(path.sliced(slash + 1)) ? 1 : 2;
            else
                lastUnread->append(i);
        });
    for (const auto &[folder, names] : byFolder) {
        TFolderNames files;
        if (!files.Read(folder, names.size()))
            continue;
        for (const qsizetype i : names) {
            const QByteArrayView path = fileNames.at(i);
            state[size_t(i)] = files.contains(path.sliced(folderEnd(path) + 1)) ? 1 : 2;
        }
    }
    std::vector<bool> exists(state.size());
    for (qsizetype i = 0; i < fileNames.size(); ++i)
        exists[size_t(i)] = state[size_t(i)] == 0 ? FileExists(fileNames.string(i)) : state[size_t(i)] == 1;
    return exists;
}

QStringList TExistingFilesFinder::Existing(const QStringList &fileNames)
{
    const std::vector<bool> exists = existingMask(TUtf8List::fromStrings(fileNames));
    QStringList existing;
    existing.reserve(fileNames.size());
    for (qsizetype i = 0; i < fileNames.size(); ++i)
        if (exists[size_t(i)])
            existing << fileNames[i];
    return existing;
}

TUtf8List TExistingFilesFinder::Existing(const TUtf8List &fileNames)
{
    const std::vector<bool> exists = existingMask(fileNames);
    TUtf8List existing;
    existing.reserve(fileNames.size(), fileNames.bytes().size());
    for (qsizetype i = 0; i < fileNames.size(); ++i)
        if (exists[size_t(i)])
            existing.append(fileNames.at(i));
    return existing;
}

QStringList ExistingFiles(const QStringList &fileNames)
{
    return TExistingFilesFinder(fileNames.size()).Existing(fileNames);
}
