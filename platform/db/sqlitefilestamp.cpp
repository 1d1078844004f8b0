#include "platform/db/sqlitefilestamp.h"

#include <sqlite3.h>

namespace {

// Where the stamp lies in the header, and its length (as the pager reads it).
constexpr int kFileStampAt = 24;
constexpr int kFileStampBytes = 16;
// The header's bytes 18 and 19: the write and read versions, 2 in WAL mode.
constexpr int kFileVersionsAt = 18;

} // namespace

QByteArray sqliteFileStamp(sqlite3 *h, const QByteArray &schema)
{
    if (!h)
        return {};
    sqlite3_file *file = nullptr;
    // The connection's open handle of that file (no new descriptor: closing
    // one of the program's own on the file would drop its locks).
    if (sqlite3_file_control(h, schema.constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods || !file->pMethods->xRead)
        return {};
    unsigned char header[kFileStampAt + kFileStampBytes];
    if (file->pMethods->xRead(file, header, int(sizeof header), 0) != SQLITE_OK)
        return {};
    if (header[kFileVersionsAt] == 2 || header[kFileVersionsAt + 1] == 2)
        return {};
    return QByteArray(reinterpret_cast<const char *>(header) + kFileStampAt, kFileStampBytes);
}
