#pragma once
// The node data file of the stand-alone tree list. A file starts with -1 (the
// current format) and the number of roots, or with the number of roots alone
// (the old format, one-byte text lengths). Each node: its header size (24),
// image, selected and state index, data, child count, text count, the texts
// (length and Windows-1252 bytes), then its children. Numbers are 32-bit
// little-endian.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

constexpr int kNodeHeaderSize = 24;

// One node as read, before it joins a tree.
struct TuxNodeRecord
{
    int32_t imageIndex = 0, selectedIndex = -1, stateIndex = -1, data = 0;
    int32_t childCount = 0;
    QStringList strings;
    std::vector<TuxNodeRecord> children;
};

struct TuxNodeFile
{
    int Format = -1;       // -1 current, 0 old
    std::vector<TuxNodeRecord> Roots;
};

// Checks a whole file without keeping anything and answers its format; a
// damaged one raises EReadError.
int CheckNodeFile(const QByteArray &bytes);
// Reads a file, handing each node in tree order to make with the handle its
// parent got (nullptr for a root); make answers the node's own handle and may
// take the record's texts. Answers the format. Check the file first when
// nothing may change on damage.
using TuxNodeMaker = std::function<void *(void *parent, TuxNodeRecord &record)>;
int ReadNodeFile(const QByteArray &bytes, const TuxNodeMaker &make);
// Reads a whole file into records; a damaged one raises EReadError.
TuxNodeFile ReadNodeFile(const QByteArray &bytes);
// The writer's pieces: a number, a text with its length. A character that
// Windows-1252 cannot hold raises EInOutError naming it.
void AppendNodeFileInt32(QByteArray &out, int32_t value);
void AppendNodeFileText(QByteArray &out, const QString &text);
