// libFuzzer target: an access file (*.qvp) of arbitrary bytes read the way the
// data module reads one before it opens the databases: the link and older
// forms' values, the database parameters of [ApplDB] and [DocDB] with their
// placeholders expanded. An access file may come from anybody, so only
// {Self:...} and {OS:...} may be expanded: every other placeholder function or
// data object reached stops the run.
#include "foundation/fuzz/fuzzsetup.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "platform/db/database.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzzFolder();
        installHarmlessExpander(true);
        return true;
    }();
    (void)ready;
    const QString path = writeFuzzFile(QStringLiteral("fuzz.qvp"), data, size);
    if (path.isEmpty())
        return 0;
    for (const char *name : {"DocDB", "ApplDB"})
        (void)AccessFileNamesDatabase(path, QString::fromLatin1(name));
    try {
        TMemIniFile ini(path);
        (void)ini.ReadString(QStringLiteral("CommonFiles"), QStringLiteral("Path"), QString());
        for (const char *key : {"ApplDB", "DocDB"})
            (void)ini.ReadString(QStringLiteral("Link"), QString::fromLatin1(key), QString());
        for (const char *key : {"Caption", "DBCtrlDir", "ApplDB", "DocDB"})
            (void)ini.ReadString(QStringLiteral("Database"), QString::fromLatin1(key), QString());
        (void)ExpandPathMacroString(ini.ReadString(QStringLiteral("Database"), QStringLiteral("PrivateDir"), QString()));
        (void)ini.ReadInteger(QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode"), 0);
        (void)ini.ReadString(QStringLiteral("SynchronizeDocDB"), QStringLiteral("Source"), QString());
        for (const char *key : {"CachedUpdates", "Filtered", "ParamCheck", "RequestLive"})
            (void)ini.ReadBool(QStringLiteral("DocDB_Query"), QString::fromLatin1(key), false);
        (void)ini.ReadString(QStringLiteral("DocDB_Query"), QStringLiteral("Filter"), QString());
        for (const char *section : {"ApplDB", "DocDB"}) {
            TDatabase database;
            (void)ini.ReadString(QString::fromLatin1(section), QStringLiteral("Path"), QString());
            ReadDatabaseParams(database, ini, QString::fromLatin1(section),
                               [](const QString &text) { return ExpandPathMacroString(text); });
        }
    } catch (const Exception &) {
    }
    return 0;
}
