#pragma once
// Which of many named files exist. A folder that holds many of them is read
// once instead of each file being looked at; the reading can start on a
// thread of its own from the first of the names while the caller is still
// gathering the rest (the file names of many selected documents come from the
// database a page at a time).
#include "platform/runtime/foldernames.h"
#include "platform/runtime/utf8list.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class TExistingFilesFinder
{
public:
    // total: how many names Existing will be given (an estimate will do).
    explicit TExistingFilesFinder(qsizetype total);
    ~TExistingFilesFinder();   // waits for a reading under way
    TExistingFilesFinder(const TExistingFilesFinder &) = delete;
    TExistingFilesFinder &operator=(const TExistingFilesFinder &) = delete;

    // Starts reading, on a thread of its own, the folders of these names that
    // hold enough of all names to be read as a whole, judged by their share
    // among these. Names that are no absolute paths count for nothing.
    void ReadAhead(const QStringList &someNames);
    void ReadAhead(const TUtf8List &someNames);
    // The names FileExists accepts, in their order (each as often as it is
    // given); folders read ahead are not read again.
    QStringList Existing(const QStringList &fileNames);
    TUtf8List Existing(const TUtf8List &fileNames);
    // What the folders read ahead tell of a path, once they are read: 1 the
    // file is there, 0 it is not, -1 its folder was not read (Existing looks
    // at it). May be called on several threads at once.
    int Known(QByteArrayView path);
    // The same for many paths at once (the file names of a part of the rows
    // read), for those whose keep mark is set: the mark is cleared where the
    // folders read ahead tell the file is not there, and for an empty path.
    // Returns how many of them lie in folders not read (their marks left
    // set: Existing looks at them). May be called on several threads at once.
    qsizetype Sift(const TUtf8List &paths, std::vector<bool> &keep);

private:
    struct ViewLess
    {
        using is_transparent = void;
        bool operator()(QByteArrayView a, QByteArrayView b) const { return a.compare(b) < 0; }
    };

    void waitForReading();
    // For each name whether FileExists accepts it.
    std::vector<bool> existingMask(const TUtf8List &fileNames);

    qsizetype m_total;
    std::mutex m_joining;   // the one who joins the reading
    std::thread m_reader;
    // No reading under way: the many threads that ask Known at once take no
    // lock then.
    std::atomic<bool> m_readingDone = true;
    // the file names (not folders) each folder read ahead holds, by the
    // folder's UTF-8 path
    std::map<QByteArray, TFolderNames, ViewLess> m_read;
};
