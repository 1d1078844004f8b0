#pragma once
// The node data file of the stand-alone tree list. A file starts with -1 (the
// current format) and the number of roots, or with the number of roots alone
// (the old format, one-byte text lengths). Each node: its header size (24),
// image, selected and state index, data, child count, text count, the texts
// (length and Windows-1252 bytes), then its children. Numbers are 32-bit
// little-endian.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QtEndian>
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
// The writer: numbers and texts go straight to their place in one buffer.
// Without a device the buffer grows geometrically and Take hands it over;
// with one it is a block of its own that goes to the device whenever it is
// full and at Flush, so that the data are not held twice (on an error the
// device may hold the part written before). A character that Windows-1252
// cannot hold raises EInOutError naming it, a device that takes less than it
// is given EInOutError too.
class TuxNodeFileWriter
{
public:
    explicit TuxNodeFileWriter(QIODevice *device = nullptr);
    void Int32(int32_t value)
    {
        put(room(4), value);
        m_size += 4;
    }
    // A node's header: its size, then its numbers in the file's order.
    void NodeHeader(int32_t imageIndex, int32_t selectedIndex, int32_t stateIndex, int32_t data, int32_t childCount,
                    int32_t textCount);
    // A text's length and bytes.
    void Text(const QString &text);
    // The bytes written; the writer starts empty again (no device).
    QByteArray Take();
    // Writes what the block holds to the device.
    void Flush();

private:
    static constexpr qsizetype kBlock = 32 * 1024;
    // Space for n more bytes at the end of what is written.
    char *room(qsizetype n) { return m_size + n <= m_bytes.size() ? m_data + m_size : makeRoom(n); }
    char *makeRoom(qsizetype n);
    static void put(char *at, int32_t value) { qToLittleEndian<qint32>(value, at); }
    QIODevice *m_device;
    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};
// The same pieces appended to bytes at hand.
void AppendNodeFileInt32(QByteArray &out, int32_t value);
void AppendNodeFileText(QByteArray &out, const QString &text);
