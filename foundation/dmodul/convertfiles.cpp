#include "foundation/dmodul/convertfiles.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/runtime/folderlisting.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/fileops.h"

#include <QDir>
#include <QFile>

bool PlaceConvertedFiles(const QString &folder)
{
    bool ok = true;
    const QDir dir(folder);
    QString placed;
    for (const QString &name : FileNamesWith(folder, QDir::Files, ConversionFileSuffix(), true)) {
        const QString target = dir.filePath(name.left(name.size() - ConversionFileSuffix().size()));
        // One rename replaces the older file: there is always one of them
        // under the name.
        if (shell::moveFile(dir.filePath(name), target, true)) {
            placed = target;
        } else {
            writeErrorLogQuietly(QStringLiteral("Datei \"%1\" konnte nicht ersetzt werden.").arg(target));
            ok = false;
        }
    }
    // The new names onto the disk (the files were synced when written).
    if (!placed.isEmpty())
        SyncFolderOf(placed);
    return ok;
}

void FinishDocumentConversionFiles(TDModul &dm)
{
    const QString folder = dm.DatabaseDoc.folder();
    if (folder.isEmpty() || FileNamesWith(folder, QDir::Files, ConversionFileSuffix(), true).isEmpty())
        return;
    bool converted = true;
    for (const TFieldDef &def : dm.DatabaseDoc.fieldDefsOf(QStringLiteral("DOCUMENT")))
        if (def.Name.compare(QLatin1String("DocImage"), Qt::CaseInsensitive) == 0)
            converted = false;
    if (converted) {
        PlaceConvertedFiles(folder);
        return;
    }
    const QDir dir(folder);
    for (const QString &name : FileNamesWith(folder, QDir::Files, ConversionFileSuffix(), true))
        QFile::remove(dir.filePath(name));
}

void FinishApplicationConversionFiles(const QString &folder, bool committed)
{
    if (folder.isEmpty() || FileNamesWith(folder, QDir::Files, ConversionFileSuffix(), true).isEmpty())
        return;
    if (committed) {
        PlaceConvertedFiles(folder);
        return;
    }
    const QDir dir(folder);
    for (const QString &name : FileNamesWith(folder, QDir::Files, ConversionFileSuffix(), true))
        QFile::remove(dir.filePath(name));
}
