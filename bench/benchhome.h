#pragma once
// A benchmark's own home: the XDG folders below one folder of the temporary
// folder, with the default databases the program's first start makes. The
// benchmark fills them once and marks the home complete; later runs use it as
// it is.
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

namespace benchhome {

// "<temp>/quarvo_bench_<name>_<rows>/"
inline QString folder(const char *name, int rows)
{
    return QDir::tempPath() + QStringLiteral("/quarvo_bench_%1_%2/").arg(QLatin1String(name)).arg(rows);
}

inline QString documentFolder(const QString &home) { return home + QStringLiteral("data/Quarvo/Dokumente/"); }

// The program's settings and databases are looked for below home from now on.
inline void use(const QString &home)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("cache")));
}

// True when an earlier run completed home: it is used as it is. Otherwise it
// is made anew: the program's start sequence creates its default databases
// there, and the caller fills them and calls markComplete.
inline bool reuseOrCreate(const QString &home, const char *what)
{
    if (QFile::exists(home + QStringLiteral("complete")))
        return true;
    QDir(home).removeRecursively();
    use(home);
    std::fprintf(stderr, "building %s in %s ...\n", what, qPrintable(home));
    SetDialogHandler([](const DialogRequest &r) { return r.defaultResult; });
    TStartResult start = RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    dm.OpenStartDatabases(start.Lines);
    dm.CloseDocDB();
    dm.DataModuleDestroy();
    DModul = nullptr;
    return false;
}

inline void markComplete(const QString &home)
{
    QFile done(home + QStringLiteral("complete"));
    done.open(QIODevice::WriteOnly);
}

} // namespace benchhome
