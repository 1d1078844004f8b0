// The configuration files a new database folder gets from the common files folder.
#include "foundation/dmodul/dmodul.h"

#include "foundation/base/apitools.h"
#include "foundation/base/globals.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFileInfo>

bool TDModul::CopyConfigFiles(const QString &destFolder)
{
    ForceDirectories(destFolder);
    const QString common = CommonFilesPath();
    const QDir source(common);
    const QStringList masks{QStringLiteral("*.itm"), QStringLiteral("*.lay"), QStringLiteral("*.mnu"),
                            QStringLiteral("*.ini"), QStringLiteral("*.fvl"), QStringLiteral("*.lst")};
    QStringList files;
    for (const QFileInfo &info : source.entryInfoList(QDir::Files))
        if (QDir::match(masks, info.fileName()))   // the masks compare without regard to case
            files << info.absoluteFilePath();
    bool result = files.isEmpty() || CopyFilesToFolderShell(files, destFolder);
    const QString templates = IncludeTrailingPathDelimiter(common) + QStringLiteral("Template");
    if (QFileInfo(templates).isDir()) {
        const QString target = IncludeTrailingPathDelimiter(destFolder) + QStringLiteral("Template");
        QDir().mkdir(target);
        result = CopyFolderShell(templates, target, true);
    }
    return result;
}
