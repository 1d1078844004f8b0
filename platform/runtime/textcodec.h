#pragma once
// Text encodings of files: read as UTF-8 when the bytes are valid UTF-8, else as
// Windows-1252 (our own table; Qt 6 has none); written as UTF-8.
#include <QByteArray>
#include <QString>

bool IsValidUtf8(const QByteArray &bytes);
QString DecodeWindows1252(const QByteArray &bytes);
// Characters without a Windows-1252 byte become '?'.
QByteArray EncodeWindows1252(const QString &text);
// UTF-8 (a leading byte-order mark dropped) when valid, else Windows-1252.
QString DecodeText(const QByteArray &bytes);

// Who may read a file that is written. Default: a new file gets read and
// write for everybody as far as the umask allows, a replaced file keeps its
// rights. OwnerOnly, for a file that holds a password or its hash: a new file
// is readable and writable by its owner only; a replaced one loses every right
// of other users (those its owner gave its group stay, for a file shared with
// a group on purpose).
enum class TFileReaders { Default, OwnerOnly };

// Raise EInOutError when the file cannot be read or written. WriteBinaryFile
// and WriteTextFile (UTF-8) write through a temporary file that replaces the
// target at once; a write-protected target (no write right at all, or none
// for this user) is refused and kept.
QByteArray ReadBinaryFile(const QString &fileName);
QString ReadTextFile(const QString &fileName);
void WriteBinaryFile(const QString &fileName, const QByteArray &bytes, TFileReaders readers = TFileReaders::Default);
void WriteTextFile(const QString &fileName, const QString &text, TFileReaders readers = TFileReaders::Default);
