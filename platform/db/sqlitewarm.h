#pragma once
// Reading ahead the pages of one b-tree of a SQLite database file. SQLite
// reads a b-tree page by page, each read waiting for the disk; when the file
// is not in the page cache, a statement that walks a whole b-tree (COUNT(*)
// over a table of a million rows) waits for thousands of reads one after the
// other. Told all the b-tree's pages first, the kernel reads them side by side.
// Only a hint: nothing SQLite reads changes, and a file that is not what it
// should be (locked, changed, damaged) only goes without the hint.
#include <QByteArray>
#include <QtGlobal>
#include <vector>

struct sqlite3;

// The child pages of one b-tree page as the file holds it: the pointers of an
// interior page, nothing for a leaf. headerAt: where the page's b-tree header
// starts (100 on the first page of the file, else 0). False when the bytes
// are no b-tree page; leaf: the page is a leaf.
bool sqliteBtreeChildren(const unsigned char *page, int pageSize, int headerAt, bool &leaf,
                         std::vector<quint32> &children);

// Asks the kernel to read the pages of the b-tree rooted at rootPage of the
// schema's file ahead: the interior pages are read here, the leaves only
// announced. Nothing is done when the file is in memory, when its leaves are
// in the page cache already, or when its leaves take more than maxBytes. The
// number of leaf pages announced.
int sqliteWarmBtree(sqlite3 *handle, const char *schema, quint32 rootPage, qint64 maxBytes);

// The root page of the one b-tree a statement reads (its plan opens exactly
// one), and the schema it belongs to; false when it reads none or several.
bool sqliteStatementBtree(sqlite3 *handle, const QByteArray &sql, quint32 &rootPage, QByteArray &schema);
