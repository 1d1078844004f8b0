// libFuzzer target: the store of the commands' decoded pictures in the user's
// cache folder, as arbitrary bytes. A picture read from it has the store's
// size and format; what was read, with one picture more, is written and read
// again unchanged.
#include "mainwindow/window/picturestore.h"

#include <QFile>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QStringLiteral("/tmp/qv-fuzz-pictures-%1").arg(::getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    shell::desktopcache::Stamp stamp;
    stamp.exists = stamp.regular = true;
    stamp.inode = 1;
    const QString known = QStringLiteral("/usr/share/icons/a.png");
    QImage kept;
    {
        TPictureStore store(path, 16);
        kept = store.Picture(known, stamp);
        if (!kept.isNull() && (kept.size() != QSize(16, 16) || kept.format() != QImage::Format_ARGB32))
            std::abort();
        QImage added(16, 16, QImage::Format_ARGB32);
        added.fill(0x80ff0000);
        store.Keep(QStringLiteral("/neu.png"), stamp, added);
        store.Save();
        TPictureStore again(path, 16);
        if (again.Picture(QStringLiteral("/neu.png"), stamp) != added)
            std::abort();
        if (again.Picture(known, stamp) != kept)
            std::abort();
    }
    return 0;
}
