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

// Raise EInOutError when the file cannot be read or written. WriteTextFile
// writes UTF-8 through a temporary file that replaces the target at once.
QByteArray ReadBinaryFile(const QString &fileName);
QString ReadTextFile(const QString &fileName);
void WriteBinaryFile(const QString &fileName, const QByteArray &bytes);
void WriteTextFile(const QString &fileName, const QString &text);
