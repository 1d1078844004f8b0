#pragma once
// Looking into dropped data: clipboard format names and their MIME types, a
// named format of a drag's QMimeData as bytes, saving dropped bytes to files,
// temporary file names and splitting strings.
//
// Format names are those of the classic clipboard: a decimal number from 1 to
// 16 is a standard format ("1" plain text, "15" the list of dropped files),
// "UniformResourceLocator", "Netscape Bookmark", "HTML Format" and "Rich Text
// Format" are the browsers' formats; any other name is taken as a MIME type.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;
class QMimeData;

// The medium (1 memory, 4 stream, 8 storage, ...) and the item index (-1: all)
// asked for by the next HasNamedFormat or GetNamedFormatData. Every request sets
// both back to 1 and -1 on its way out, whatever its outcome. Every medium is
// delivered as bytes; the index picks one file of a file list.
extern qint32 NextFormatTymed;
extern qint32 NextFormatIndex;

// 0 for an empty name; 1..16 for those numbers; otherwise a number above 16
// registered for the name in this process (the same name, the same number).
int FormatIdFromName(const QString &name);
// The MIME type a format name stands for in a drag ("" for a standard format
// that no desktop drag carries).
QString MimeTypeOfFormat(const QString &name);

bool HasNamedFormat(const QMimeData *data, const QString &name);
// The format's bytes: plain text as UTF-8, the file list as local paths joined
// by CR LF, a URL or a Netscape bookmark as its address in UTF-8 (without the
// bookmark's title), anything else as the drag carries it.
// Empty when the drag does not carry the format.
void GetNamedFormatData(const QMimeData *data, const QString &name, QByteArray &out);

// The first four bytes read as a little-endian 32-bit number; 0 for shorter data.
qint32 LongFromBytes(const QByteArray &bytes);

// ---- what a drag carries, read from the desktop's formats

// The entries of a text/uri-list: one URI a line, lines starting with "#"
// left out, CR LF or LF, blanks around an entry dropped; entries that are no
// valid absolute URI are skipped.
QStringList ParseUriList(const QByteArray &list);
// The local file paths of a uri-list: file URIs without a host or naming
// "localhost". Others (another host, other schemes) are left out.
QStringList LocalFilesOfUriList(const QByteArray &list);
// The http(s) and ftp addresses of a uri-list.
QStringList WebAddressesOfUriList(const QByteArray &list);
// text/x-moz-url: UTF-16 (little-endian, a byte order mark honoured), the
// address, a line break, the title. An odd last byte is dropped.
void ReadMozUrl(const QByteArray &data, QString &address, QString &title);
// _NETSCAPE_URL: UTF-8, the address, a line break (LF or CR LF), the title.
void ReadNetscapeUrl(const QByteArray &data, QString &address, QString &title);
// The title a browser gives a dragged link, from the first of its formats that
// has one: text/x-moz-url, _NETSCAPE_URL, text/x-moz-url-desc (UTF-16, the
// title alone). Over the X server Qt reads text/x-moz-url as the uri-list, so
// there the title comes from the other two. "" when none has a title.
QString LinkTitleOfDrag(const QMimeData *data);
// The title of a dropped link as shown for it: the first ".URL" (any case)
// removed, and for a Netscape bookmark the first "SHORTCUT TO " as well.
QString CleanUrlTitle(const QString &title, bool netscapeBookmark);

// ---- files

// The program's temporary folder, with a trailing slash; created when missing.
void GetTempFolder(QString &folder);
// Creates a new empty file in the temporary folder named by the first three
// characters of the prefix and a unique number; its path goes to name.
void MakeTempFileName(const QString &prefix, QString &name);
// Writes all of the stream (from its beginning, in blocks of 30,000 bytes)
// into the file: first into a temporary file beside it, which then replaces
// the file, so a failure leaves the old file as it was. Throws EInOutError.
void SaveStreamToFile(QIODevice &stream, const QString &fileName, QString &outName);
// The same for a compound document (OLE storage): the bytes must carry the
// compound-file signature, or EInOutError is thrown and nothing is written.
void SaveStorageToFile(const QByteArray &storage, const QString &fileName, QString &outName);

// The limits of NetscapeFetchUrl: a time for the whole load and a size.
struct TUrlFetchLimits
{
    int TimeoutMs = 30000;
    qint64 MaxBytes = 64 * 1024 * 1024;
};
// Loads the content of a web address (http or https) and appends it to the
// stream; contentType gets the server's content type. Nothing happens for a
// null stream. A load that fails (no such server, no answer within the time,
// more than the size, an error status) appends nothing, leaves contentType
// empty and throws Exception with the reason in German.
void NetscapeFetchUrl(const QString &url, QIODevice *stream, QString &contentType, const TUrlFetchLimits &limits = {});

// ---- strings

// 1-based position of the first of the delimiter characters, 0 when none occurs.
int FindFirstDelimiter(const QString &text, const QString &delimiters);
// The pieces between delimiters; n delimiters give n+1 pieces, empty ones too.
QStringList SplitString(const QString &text, const QString &delimiters);
// As SplitString, without the empty pieces.
QStringList SplitStringNoEmpty(const QString &text, const QString &delimiters);
