#pragma once
// A real full disk for tests: a file system of a few hundred kilobytes (tmpfs
// with a size limit) mounted on a temporary folder for the life of the object.
// Mounting needs root: ok() is false otherwise, and the test skips with
// skipReason().
#include <QString>
#include <QTemporaryDir>

class TSmallDisk
{
public:
    explicit TSmallDisk(int kilobytes);
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk &) = delete;
    TSmallDisk &operator=(const TSmallDisk &) = delete;

    bool ok() const { return m_mounted; }
    QString skipReason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    // Fills the free room with a file; removing it makes room again.
    void fill(const QString &fileName);
    // Mounts the file system again read-only, as a write-protected medium.
    bool setReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};
