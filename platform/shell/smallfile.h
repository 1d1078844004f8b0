#pragma once
// Small files written often and cheaply: a file made empty and exclusively
// (open and close, nothing more), and a small file held open and rewritten
// whole in place with one positioned write.
#include <QByteArray>
#include <QString>

namespace shell {

enum class TExclusiveCreate {
    Created,   // the file did not exist and is made, empty
    Exists,    // an entry of that name exists already (file, folder or link)
    Failed,    // it cannot be made (missing folder, no right to write ...)
};
// Makes fileName empty with the rights a new file gets; never opens or changes
// an existing entry, a dangling symbolic link included. error receives the
// system's error number when the file is not made.
TExclusiveCreate createFileExclusively(const QString &fileName, int *error = nullptr);

// A small file that is rewritten whole again and again (a note that a killed
// program leaves behind): kept open, each content written at its start with
// one positioned write and the file cut only when the new content is shorter
// than the one before. The object closes the file; it never removes it.
class TRewrittenFile
{
public:
    TRewrittenFile() = default;
    ~TRewrittenFile();
    TRewrittenFile(const TRewrittenFile &) = delete;
    TRewrittenFile &operator=(const TRewrittenFile &) = delete;

    // Opens fileName for writing, making it when it does not exist and
    // emptying it when it does; false (errno set) when it cannot be opened.
    bool open(const QString &fileName);
    bool isOpen() const { return m_fd >= 0; }
    const QString &fileName() const { return m_fileName; }
    // The file holds exactly data afterwards; false when it could not be
    // written whole.
    bool rewrite(const QByteArray &data);
    // The open file still has a name in a folder: false once it was removed
    // (by anybody) after it was opened. Costs one fstat.
    bool stillNamed() const;
    void close();

private:
    QString m_fileName;
    int m_fd = -1;
    qint64 m_size = 0;   // the length of what was written last
};

} // namespace shell
