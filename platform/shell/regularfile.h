#pragma once
// Reading a file that someone else named without ever waiting on it: only a
// regular file is read. A FIFO would block the open until a writer comes, a
// device (a link to /dev/zero, a terminal) never ends; both are refused, and
// every read is bounded.
#include <QByteArray>
#include <QString>

namespace shell {

enum class TFileKind {
    Regular,      // a regular file (also behind symbolic links)
    Missing,      // nothing of that name, or it cannot be looked at
    NotRegular,   // a FIFO, device, socket or folder
};

// What the name is, following symbolic links; never opens it.
TFileKind fileKind(const QString &fileName);
// The kind as the German word of an error message ("Named Pipe (FIFO)",
// "Gerätedatei", "Socket", "Verzeichnis", "Datei").
QString fileKindText(const QString &fileName);

// A regular file opened for reading: opened without waiting (O_NONBLOCK, so a
// FIFO put in its place meanwhile opens at once) and checked on the open
// descriptor before anything is read.
class TRegularFile
{
public:
    TRegularFile() = default;
    ~TRegularFile();
    TRegularFile(const TRegularFile &) = delete;
    TRegularFile &operator=(const TRegularFile &) = delete;

    // Missing when it cannot be opened (errno set), NotRegular when what was
    // opened is no regular file (it is closed again).
    TFileKind open(const QString &fileName);
    bool isOpen() const { return m_fd >= 0; }
    // The open descriptor (-1 when closed), for a copy the kernel makes.
    int descriptor() const { return m_fd; }
    // The size the file had when it was opened.
    qint64 size() const { return m_size; }
    // At most maxBytes from the current position (fewer at the end); raises
    // nothing, returns false on a read error.
    bool read(qint64 maxBytes, QByteArray &out);
    void close();

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace shell
