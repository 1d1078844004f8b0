#pragma once
// A file held open and locked (flock) for the life of the object, so that a
// read, change and write of a small counter file is one step for every
// program on the machine, and on shares that pass the lock on.
#include <QByteArray>
#include <QString>

namespace shell {

class TLockedFile
{
public:
    enum Kind { Shared, Exclusive };
    // Opens (and with create makes) the file and waits for the lock. A file that
    // may only be read is opened read-only when no change is asked for.
    // Raises EInOutError with a German message when it cannot be opened or locked.
    TLockedFile(const QString &fileName, Kind kind, bool create);
    ~TLockedFile();
    TLockedFile(const TLockedFile &) = delete;
    TLockedFile &operator=(const TLockedFile &) = delete;

    QByteArray readAll() const;
    // Replaces the whole content; raises EInOutError when it cannot be written.
    void replaceContent(const QByteArray &data) const;
    void append(const QByteArray &data) const;

private:
    QString m_fileName;
    int m_fd = -1;
};

// Whether an open file of this or another program holds a lock on the file
// (the lock file of a running program); false for a missing file, a link
// and a file that cannot be opened.
bool isFileLocked(const QString &fileName);

} // namespace shell
