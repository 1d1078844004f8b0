// libFuzzer target: the desktop's files as anyone may have written them. The
// input is cut at the record separator (0x1e) into a glob list, a desktop entry, a mimeapps.list
// and a MIME type's description file; they are read as the desktop's file
// types, and what the reader reports must hang together.
#include "platform/shell/desktopprograms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const bool prepared = [] {
        for (const char *sub : {"data/mime/application", "data/applications", "config", "sys"})
            QDir().mkpath(dir.filePath(QLatin1String(sub)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.filePath("sys")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath("sys")));
        return true;
    }();
    (void)prepared;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> parts = input.split('\x1e');   // record separator between the files
    while (parts.size() < 4)
        parts << QByteArray();
    writeFile(dir.filePath("data/mime/globs2"), parts[0]);
    writeFile(dir.filePath("data/applications/a.desktop"), parts[1]);
    writeFile(dir.filePath("config/mimeapps.list"), parts[2]);
    writeFile(dir.filePath("data/mime/application/x-a.xml"), parts[3]);

    shell::TDesktopFileTypes types;
    types.Load();
    for (const QString &ext : types.Extensions()) {
        const QString type = types.MimeTypeOf(ext);
        if (type.isEmpty() || !ext.startsWith(u'.'))
            std::abort();
        types.Comment(type);
        const QString id = types.DefaultDesktopId(type);
        if (!id.isEmpty()) {
            const shell::DesktopEntry *entry = types.Entry(id);
            if (!entry || entry->Exec.isEmpty() || entry->Terminal)
                std::abort();
            shell::SplitDesktopExec(entry->Exec);
        }
    }
    types.Comment(QStringLiteral("application/x-a"));
    for (const QString &ext : types.ExtensionsOf(QStringLiteral("application/x-a")))
        if (!ext.startsWith(u'.') || ext.size() < 2)
            std::abort();
    if (const shell::DesktopEntry *entry = types.Entry(QStringLiteral("a.desktop")))
        shell::SplitDesktopExec(entry->Exec);
    return 0;
}
