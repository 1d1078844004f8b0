#pragma once
// The commands' pictures as they were decoded from the icon theme's files,
// kept in a file of the user's cache folder from one run to the next: a
// start takes each picture of its first screen from there while the
// picture's file stands as it was (the same device, inode, size and times),
// and decodes only a picture that is new or changed. Decoding the dozen PNG
// files of the first screen cost more than everything else the pictures add
// to the start.
#include "platform/shell/desktopcache.h"

#include <QHash>
#include <QImage>
#include <QString>

class TPictureStore
{
public:
    // Pictures of size x size pixels kept in the file storeFile; nothing is
    // read or written for an empty name.
    TPictureStore(QString storeFile, int size);
    // Writes the store when a picture was added.
    ~TPictureStore();
    TPictureStore(const TPictureStore &) = delete;
    TPictureStore &operator=(const TPictureStore &) = delete;

    // The picture kept for the file with that stamp; null when none is kept
    // or the file changed since. The store file is read on the first call.
    QImage Picture(const QString &file, const shell::desktopcache::Stamp &stamp);
    // Keeps the picture made from the file (of the store's size, ARGB32),
    // unless the file was changed within the last second: a change within
    // the same tick of the file system's clock would leave its stamp alone.
    void Keep(const QString &file, const shell::desktopcache::Stamp &stamp, const QImage &picture);
    // Writes the store file now when a picture was added since it was read.
    void Save();

private:
    void load();

    struct TEntry
    {
        shell::desktopcache::Stamp Stamp;
        QImage Picture;
    };
    QString m_file;
    int m_size;
    bool m_loaded = false, m_changed = false;
    QHash<QString, TEntry> m_entries;
};

// The store of the commands' pictures of a size in the user's cache folder.
QString CommandPictureStoreFile(int size);
