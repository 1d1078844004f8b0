#include "foundation/base/startup.h"

#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/fontfamilies.h"


void SetDefaultLocations()
{
    const QString data = DataFolder();
    DefaultCfg.CommonFilesPath = data + QStringLiteral("Gemeinsam/");
    DefaultCfg.DocDbFile = data + QStringLiteral("Dokumente/DOCUMENT.DB");
    DefaultCfg.ApplDbFile = data + QStringLiteral("Anwendung/APPL.DB");
}

QStringList ProvideFullTextLists(const QString &folder, const QString &from)
{
    QStringList lines;
    for (const QString &name : {QStringLiteral("stopword.lst"), QStringLiteral("ftiext.lst")}) {
        const QString target = IncludeTrailingPathDelimiter(folder) + name;
        if (FileExists(target))
            continue;
        QString source = from.isEmpty() ? QString() : IncludeTrailingPathDelimiter(from) + name;
        if (source.isEmpty() || !FileExists(source))
            source = ShareFolder() + name;
        if (!FileExists(source)) {
            lines << QStringLiteral("Mitgelieferte Datei fehlt: %1").arg(source);
            continue;
        }
        try {
            WriteBinaryFile(target, ReadBinaryFile(source));
            lines << QStringLiteral("Datei bereitgestellt: %1").arg(target);
        } catch (const Exception &e) {
            lines << QStringLiteral("Datei konnte nicht angelegt werden: %1 (%2)").arg(target, e.message());
        }
    }
    return lines;
}

TStartResult RunStartSequence(const QString &programFile, const QString &version)
{
    TStartResult result;
    SetProgramStartValues(programFile, version);
    // Before the first window: Qt's widgets then find their font at once.
    UseDrawingFamilyForApplicationFont();
    result.Lines << QStringLiteral("%1 %2, Benutzer %3 an %4")
                        .arg(ProductTitle, VersionString.isEmpty() ? QStringLiteral("(ohne Version)") : VersionString,
                             CurrentUserName, ComputerName);

    SetDefaultLocations();
    CurrCfg.CommonFilesPath = DefaultCfg.CommonFilesPath;
    CurrCfg.DocDbFile = DefaultCfg.DocDbFile;
    CurrCfg.DocDbPath = ExtractFilePath(DefaultCfg.DocDbFile);
    CurrCfg.ApplDbFile = DefaultCfg.ApplDbFile;
    CurrCfg.ApplDbPath = ExtractFilePath(DefaultCfg.ApplDbFile);

    for (const QString &folder : {TempPath, DefaultCfg.CommonFilesPath}) {
        if (ForceDirectories(folder)) {
            result.Lines << QStringLiteral("Verzeichnis bereit: %1").arg(folder);
        } else {
            result.Lines << QStringLiteral("Verzeichnis konnte nicht angelegt werden: %1").arg(folder);
            result.Ok = false;
        }
    }
    // The full-text index reads its stop words and file extensions from the
    // common files folder; a new installation gets the shipped lists there. An
    // administrator's edited list is never replaced.
    if (DirectoryExists(DefaultCfg.CommonFilesPath))
        result.Lines << ProvideFullTextLists(DefaultCfg.CommonFilesPath);

    const QString log = CommonFilesPath() + QStringLiteral("Error.log");
    result.Lines << (DirectoryExists(CommonFilesPath())
                         ? QStringLiteral("Fehlerprotokoll: %1").arg(log)
                         : QStringLiteral("Fehlerprotokoll nicht verfügbar (Verzeichnis fehlt): %1").arg(log));

    return result;
}
