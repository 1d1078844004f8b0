#pragma once
// Files on the clipboard: the list of file URIs of text/uri-list (RFC 2483:
// one URI a line, each line ended by CR LF, lines starting with "#" are
// comments) with every byte of the UTF-8 path percent-encoded but the
// unreserved characters and "/", and the reading of such a list that others
// put there. File managers take the same list as "x-special/gnome-copied-files"
// ("copy" and the URIs, one a line).
#include "platform/runtime/utf8list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;

namespace shell {

// "file://" + the percent-encoded path + CR LF for each absolute path;
// relative paths are left out.
QByteArray uriListOfFiles(const QStringList &paths);

// The local files of a URI list, in its order: "file:" URIs with an empty
// host or "localhost", percent escapes decoded as UTF-8. Lines that are no
// such URI (another scheme, a bad escape, a NUL byte, no absolute path) are
// skipped and counted in skipped.
QStringList filesOfUriList(const QByteArray &list, int *skipped = nullptr);

// The clipboard's data for the files: text/uri-list, the file managers' copy
// list and the paths as plain text, one a line.
QMimeData *mimeDataOfFiles(const QStringList &paths);
QMimeData *mimeDataOfFiles(const TUtf8List &paths);

// Puts the files on the system clipboard (replacing what it held); false
// without a GUI application or without an absolute path among them.
bool putFilesOnClipboard(const QStringList &paths);
// The same of paths as UTF-8 (the file system's bytes).
bool putFilesOnClipboard(const TUtf8List &paths);
// The clipboard offers a URI list.
bool clipboardHasFiles();
// The local files the clipboard's URI list names.
QStringList clipboardFiles(int *skipped = nullptr);
// The clipboard offers plain text.
bool clipboardHasText();

} // namespace shell
