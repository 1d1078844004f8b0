#include "foundation/startup.h"

#include "foundation/config.h"
#include "foundation/globals.h"
#include "platform/db/database.h"
#include "platform/db/dberrors.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

#include <QSqlQuery>

TStartResult::TStartResult() = default;
TStartResult::~TStartResult() = default;
TStartResult::TStartResult(TStartResult &&) noexcept = default;
TStartResult &TStartResult::operator=(TStartResult &&) noexcept = default;

void SetDefaultLocations()
{
    const QString data = DataFolder();
    DefaultCfg.CommonFilesPath = data + QStringLiteral("Gemeinsam/");
    DefaultCfg.DocDbFile = data + QStringLiteral("Dokumente/DOCUMENT.DB");
    DefaultCfg.ApplDbFile = data + QStringLiteral("Anwendung/APPL.DB");
}

namespace {

// Opens one embedded database where its table file exists; the line tells what happened.
std::unique_ptr<TDatabase> openDefaultDatabase(const QString &file, const QString &table, const QString &alias,
                                               const QString &title, TStartResult &result)
{
    const QString folder = ExtractFilePath(file);
    if (!IsDatabaseLocation(folder, table)) {
        result.Lines << QStringLiteral("%1 nicht vorhanden: %2").arg(title, folder);
        return nullptr;
    }
    auto db = std::make_unique<TDatabase>();
    db->DatabaseName = alias;
    db->DriverName = DefaultDriverName();
    db->Params = QStringList{QStringLiteral("PATH=") + folder};
    try {
        db->Open();
        QSqlQuery q(db->connection());
        QString count;
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
            count = QStringLiteral(" (%1 Datensätze in %2)").arg(q.value(0).toLongLong()).arg(table);
        result.Lines << QStringLiteral("%1 geöffnet: %2%3").arg(title, folder, count);
        return db;
    } catch (const std::exception &e) {
        const QString message = QStringLiteral("%1 \"%2\" konnte nicht geöffnet werden: %3")
                                    .arg(title, folder, QString::fromUtf8(e.what()));
        try {
            WriteErrorLog(message);
        } catch (const Exception &) {
        }
        result.Lines << message;
        result.Ok = false;
        return nullptr;
    }
}

} // namespace

TStartResult RunStartSequence(const QString &programFile, const QString &version)
{
    TStartResult result;
    SetProgramStartValues(programFile, version);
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
    const QString log = CommonFilesPath() + QStringLiteral("Error.log");
    result.Lines << (DirectoryExists(CommonFilesPath())
                         ? QStringLiteral("Fehlerprotokoll: %1").arg(log)
                         : QStringLiteral("Fehlerprotokoll nicht verfügbar (Verzeichnis fehlt): %1").arg(log));

    result.DocDatabase = openDefaultDatabase(DefaultCfg.DocDbFile, QStringLiteral("DOCUMENT"), QStringLiteral("QvDocDB"),
                                             QStringLiteral("Dokumentdatenbank"), result);
    result.ApplDatabase = openDefaultDatabase(DefaultCfg.ApplDbFile, QStringLiteral("APPL"), QStringLiteral("QvApplDB"),
                                              QStringLiteral("Anwendungsdatenbank"), result);
    return result;
}
