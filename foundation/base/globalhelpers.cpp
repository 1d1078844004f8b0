// Small helpers of the program-wide values: error messages, SQL quoting,
// access-file and database-location tests, picture sizes, engine information
// and the values the program start sets.
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>

#include <cmath>

void ShowErrorMessage(const QString &message, int helpContext)
{
    // The box below still tells the user; a log that cannot be written must
    // not hide the message.
    writeErrorLogQuietly(message);
    const TMsgDlgButtons buttons = helpContext > 0 ? TMsgDlgButtons{mbOK, mbHelp} : TMsgDlgButtons{mbOK};
    MessageDlg(message + QLatin1Char('\n') + AdminCfg.ErrorMessage, mtError, buttons, helpContext);
}

bool IsQvpFile(const QString &fileName)
{
    return ExtractFileExt(fileName).compare(QLatin1String(".qvp"), Qt::CaseInsensitive) == 0;
}

bool AccessFileNamesDatabase(const QString &accessFile, const QString &name)
{
    try {
        TMemIniFile ini(accessFile);
        return ini.ValueExists(QStringLiteral("Link"), name) || ini.ValueExists(QStringLiteral("Database"), name)
            || ini.SectionExists(name);
    } catch (const Exception &) {
        return false;
    }
}

QString QuoteSqlValue(const QString &text)
{
    QString doubled = text;
    doubled.replace(QuoteChar, QString(2, QuoteChar));
    return QuoteChar + doubled + QuoteChar;
}

namespace {

std::atomic<quint64> databaseFolderListings{0};

} // namespace

bool IsDatabaseLocation(const QString &path, const QString &tableName)
{
    const QFileInfo fi(path);
    if (fi.isFile())
        return true;
    if (!fi.isDir())
        return false;
    // The table's file is looked for by the spellings databases are made
    // with (as named, in capitals, in small letters) before the folder is
    // read for one in another mix of cases: the start asks this of the same
    // folders several times.
    const QString wanted = tableName + QLatin1String(".db");
    const QString folder = IncludeTrailingPathDelimiter(path);
    for (const QString &name : {wanted, wanted.toUpper(), wanted.toLower()})
        if (QFileInfo(folder + name).isFile())
            return true;
    databaseFolderListings.fetch_add(1, std::memory_order_relaxed);
    const QStringList files = QDir(path).entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

quint64 DatabaseFolderListings() { return databaseFolderListings.load(std::memory_order_relaxed); }

QString DatabaseFolderOf(const QString &path)
{
    if (QFileInfo(path).isFile())
        return ExtractFilePath(QFileInfo(path).absoluteFilePath());
    return IncludeTrailingPathDelimiter(path);
}

void FitSizeIntoBox(int boxWidth, int boxHeight, int width, int height, bool stretch, int &newWidth,
                    int &newHeight)
{
    if (!stretch && width < boxWidth && height < boxHeight) {
        newWidth = width;
        newHeight = height;
        return;
    }
    // A division by a zero side is the arithmetic failure that gives 0 x 0;
    // one zero side alone still scales (0 x 50 into 100 x 100 is 0 x 100).
    const auto fail = [&] { newWidth = newHeight = 0; };
    const double w = width, h = height;
    if (width - boxWidth > height - boxHeight) {
        if (width == 0)
            return fail();
        newWidth = boxWidth;
        newHeight = int(Round(boxWidth * (h / w)));
        if (newHeight > boxHeight) {
            if (height == 0)
                return fail();
            newHeight = boxHeight;
            newWidth = int(Round(boxHeight / (h / w)));
        }
    } else {
        if (height == 0)
            return fail();
        newHeight = boxHeight;
        newWidth = int(Round(boxHeight * (w / h)));
        if (newWidth > boxWidth) {
            if (width == 0)
                return fail();
            newWidth = boxWidth;
            newHeight = int(Round(boxWidth / (w / h)));
        }
    }
}

QString GetBdeVersionText()
{
    // The engine of the first open database of the program; SQLite, the
    // default engine, while none is open.
    TSession &session = TSession::Default();
    for (const QString &alias : session.GetAliasNames()) {
        TDatabase *db = session.FindDatabase(alias);
        if (!db || !db->Connected())
            continue;
        try {
            return db->engineVersionText();
        } catch (const EDBEngineError &) {
            // A server gone since it was opened: name the engine without a version.
            return db->driverKind() == TDriverKind::InterBase ? QStringLiteral("Firebird") : db->DriverName;
        }
    }
    return TDatabase::sqliteVersionText();
}

void ListBdeUsers(QStringList &list)
{
    TSession &session = TSession::Default();
    QStringList users;
    for (const QString &alias : session.GetAliasNames()) {
        const TDatabase *db = session.FindDatabase(alias);
        if (!db || !db->Connected() || db->driverKind() != TDriverKind::Standard)
            continue;
        for (const QString &u : db->connectedUsers())
            if (!users.contains(u))
                users << u;
    }
    int netSession = 0;
    for (const QString &u : users) {
        const QString name = u.section(QLatin1Char('@'), 0, 0);
        list << QStringLiteral("Anwendername:   ") + name.left(15);
        list << QStringLiteral(" Net Session:   ") + QString::number(++netSession);
        list << QStringLiteral(" Product Class: ") + QString::number(0);
    }
}

QString DefaultDriverName()
{
    return QStringLiteral("STANDARD");
}

void ListBdeDrivers(QStringList &list)
{
    list.clear();
    list << QStringLiteral("PARADOX");
    for (const QString &driver : TSession::Default().GetDriverNames())
        if (driver != DefaultDriverName())
            list << driver;
}

void SetProgramStartValues(const QString &programFile, const QString &version)
{
    ProductName = QStringLiteral("Quarvo");
    ProductEdition = QStringLiteral("Pro");
    ProductTitle = ProductName + QLatin1Char(' ') + ProductEdition;
    RegistryRoot = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\");
    RegistrySettingsKey = RegistryRoot + QStringLiteral("Settings");
    ComponentSettingsKey = RegistryRoot + QStringLiteral("Component Settings\\");
    ProgramPath = ExtractFilePath(QFileInfo(programFile).absoluteFilePath());
    TempPath = TempFolder();
    ProgramDocPath = DocumentsFolder() + QStringLiteral("Quarvo/");
    GetLocalComputerName(ComputerName);
    GetWindowsUserName(CurrentUserName);
    VersionString = version;
    IsWinNT = IsWindowsNT();
    IsAdmin = false;
    TestMode = false;
    DeveloperMode = false;
    DialogOptions = 0x80004;
    MyInfoRec = TMyInfoRec();
}
