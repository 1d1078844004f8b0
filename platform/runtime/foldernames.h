#pragma once
// The names of the files (everything but folders) one folder holds, read at
// once, to answer for many names of it whether they exist: reading a folder
// costs a thirtieth of looking at each file. The names are kept in one buffer
// per part of the reading, found through a table of their hashes, without a
// byte array of their own each.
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
    qsizetype size() const;
    // How many parts the last Read read side by side.
    int parts() const { return int(m_parts.size()); }

    // Whether reading a folder of this size (st_size) for so many names is
    // worth it.
    static bool worthReading(qsizetype wanted, qint64 folderBytes);

    struct Part
    {
        // each name as its length (two bytes) and its bytes
        QByteArray names;
        // 0 for an empty slot, else the name's hash in the upper and its
        // place in names + 1 in the lower half
        std::vector<quint64> table;
        qsizetype count = 0;
        bool ok = true;

        void add(const char *name, size_t length);
        void index();
        bool contains(QByteArrayView name, quint32 hash) const;
    };

private:
    std::vector<Part> m_parts;
};
