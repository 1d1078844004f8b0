#pragma once
// Text encodings of files: read as UTF-8 when the bytes are valid UTF-8, else as
// Windows-1252 (our own table; Qt 6 has none); written as UTF-8.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The code point of the multi-byte UTF-8 sequence that starts at p (a byte of
// 0x80 or more) in cp, and the sequence's length; 0 when it is malformed:
// overlong forms, surrogates, code points beyond U+10FFFF, a cut-off end.
inline int Utf8SequenceAt(const unsigned char *p, const unsigned char *end, char32_t &cp)
{
    const unsigned char c = *p;
    int more;
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (end - p <= more)
        return 0;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return more + 1;
}
// Whether the bytes are well-formed UTF-8 (ASCII checked 8 bytes at a time).
bool IsValidUtf8(QByteArrayView bytes);
QString DecodeWindows1252(const QByteArray &bytes);
// Characters without a Windows-1252 byte become '?'.
QByteArray EncodeWindows1252(const QString &text);
// UTF-8 (a leading byte-order mark dropped) when valid, else Windows-1252.
QString DecodeText(const QByteArray &bytes);

// Who may read a file that is written. Default: a new file gets read and
// write for everybody as far as the umask allows, in a set-group-ID folder
// (one shared with a group) also the group's read right (and write right
// where the group may write the folder); a replaced file keeps its rights and
// its group. OwnerOnly, for a file that holds a clear-text password: a new
// file is readable and writable by its owner only; a replaced one keeps its
// group but loses every right of other users (those its owner gave its group
// stay, for a file shared with a group on purpose).
enum class TFileReaders { Default, OwnerOnly };

// Raise EInOutError when the file cannot be read or written. WriteBinaryFile
// and WriteTextFile (UTF-8) write through a temporary file that replaces the
// target at once, on the disk before it does; a write-protected target (no
// write right at all, or none for this user) is refused and kept. A write
// removes what killed writes of the same file left beside it.
QByteArray ReadBinaryFile(const QString &fileName);
QString ReadTextFile(const QString &fileName);
void WriteBinaryFile(const QString &fileName, const QByteArray &bytes, TFileReaders readers = TFileReaders::Default);
void WriteTextFile(const QString &fileName, const QString &text, TFileReaders readers = TFileReaders::Default);

// The folder entry of fileName, just made or renamed, onto the disk.
void SyncFolderOf(const QString &fileName);

// Removes from folder the temporary files that writes of its files left when
// their program was killed before the temporary file took the file's place.
// Only for a caller that knows no other program is writing there now (a
// running write would lose its temporary file). The number of files removed.
int RemoveUnfinishedWrites(const QString &folder);
