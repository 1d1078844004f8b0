#pragma once
// The names of the files (everything but folders) one folder holds, read at
// once, to answer for many names of it whether they exist: reading a folder
// costs a thirtieth of looking at each file. The names are kept in one buffer,
// found through one table of their hashes, without a byte array of their own
// each.
//
// A large folder of an ext2/3/4 file system is read in parts side by side:
// such a folder lists its entries in the order of their names' hashes, and a
// position in the listing is such a hash, so each part starts where its range
// of hashes does and ends where the next one's starts.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

class TFolderNames
{
public:
    // Reads the folder (its path as the file system's bytes, without a final
    // "/"), in up to maxParts parts on threads of their own when it is that
    // large and lies on a file system that lists so; false when it cannot be
    // read, or when it holds so many entries that looking at the wanted names
    // one by one costs less. A link counts as what it leads to: a broken one
    // is no file.
    bool Read(const QByteArray &folder, qsizetype wanted, int maxParts = 2);
    bool contains(QByteArrayView name) const;
    // found[i] = contains(names[i]) for count names. A hundred thousand
    // names look up a table and a buffer of some megabytes each: the places
    // of the names further on are fetched into the cache while the nearer
    // ones are compared, instead of waiting for memory twice a name.
    void containsEach(const QByteArrayView *names, qsizetype count, bool *found) const;
    qsizetype size() const { return m_count; }
    // How many parts the last Read read side by side.
    int parts() const { return m_readParts; }

    // Whether reading a folder of this size (st_size) for so many names is
    // worth it.
    static bool worthReading(qsizetype wanted, qint64 folderBytes);

    // What one part of the reading gathers.
    struct Part
    {
        // each name as its length (two bytes) and its bytes
        QByteArray names;
        qsizetype count = 0;
        bool ok = true;

        void add(const char *name, size_t length);
    };

private:
    void index();
    bool contains(QByteArrayView name, quint32 hash) const;

    // the names of all parts, as in Part
    QByteArray m_names;
    // 0 for an empty slot, else the name's hash in the upper and its place
    // in m_names + 1 in the lower half
    std::vector<quint64> m_table;
    qsizetype m_count = 0;
    int m_readParts = 0;
};
