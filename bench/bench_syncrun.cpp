// A synchronisation run over unchanged pairs, against the obvious alternative:
// the sqlite3 program joining the two document tables on SYNCDOCID and
// comparing the columns, plus `rsync -a --dry-run` of the files, in one run.
// The open database and its copy (100,000 documents with small files) are
// made once and kept in the temporary folder for later runs.
//
//   bench_syncrun [--documents N]
#include "bench/benchtime.h"
#include "bench/docdatabase.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dialogs/sync/syncrun.h"
#include "platform/db/session.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/inifile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

QString syncBenchFolder(int n)
{
    return QDir::tempPath() + QStringLiteral("/quarvo_bench_syncrun_%1/").arg(n);
}

QString runProgram(const QString &program, const QStringList &args, const QByteArray &input, double *ms)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    BenchStopwatch watch;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    *ms = watch.lap().wall;
    return QString::fromUtf8(p.readAll()).trimmed();
}

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The open database with n documents and their files, and its copy with
// SYNCDOCID = DOCID and the files below <copy>/doc under their absolute names.
void makeDatabases(const QString &base, int n)
{
    if (QFile::exists(base + QStringLiteral("complete")))
        return;
    QDir(base).removeRecursively();
    const QString open = base + QStringLiteral("open/");
    const QString copy = base + QStringLiteral("copy/");
    QDir().mkpath(open + QStringLiteral("docs"));
    QDir().mkpath(copy);
    {
        TSession session;
        TDatabase db(&session);
        db.Params = {QStringLiteral("PATH=") + open};
        db.Open();
        createDocumentDatabase(db, open);
        TTransactionScope transaction(db);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, NUMBER, APPLNAME, DOCTYPE, USERNAME, FILENAME, NOTE) "
                                                "VALUES (:D, :N, :NR, 'Brief', 'D', 'Anna', :F, :NOTE)"));
        for (int i = 1; i <= n; ++i) {
            const QString file = open + QStringLiteral("docs/%1.txt").arg(i);
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray("Dokument ") + QByteArray::number(i));
            f.close();
            insert.bindValue(QStringLiteral("D"), i);
            insert.bindValue(QStringLiteral("N"), QStringLiteral("Dokument %1").arg(i));
            insert.bindValue(QStringLiteral("NR"), QStringLiteral("NR-%1").arg(i));
            insert.bindValue(QStringLiteral("F"), file);
            insert.bindValue(QStringLiteral("NOTE"), QStringLiteral("Bemerkung zu Dokument %1").arg(i));
            insert.execute();
        }
        db.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = %1 WHERE IDNAME = 'DOCID'").arg(n + 1));
        transaction.Commit();
    }
    {
        TSession session;
        TDatabase db(&session);
        db.Params = {QStringLiteral("PATH=") + copy};
        db.Open();
        createDocumentDatabase(db, copy);
        db.AddField(QStringLiteral("DOCUMENT"), TFieldDef{QStringLiteral("SYNCDOCID"), ftInteger, 0, false});
        db.execute(QStringLiteral("ATTACH DATABASE '%1DOCUMENT.DB' AS SRC").arg(open));
        db.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, NUMBER, APPLNAME, DOCTYPE, USERNAME, FILENAME, NOTE, SYNCDOCID) "
                                  "SELECT DOCID, NAME, NUMBER, APPLNAME, DOCTYPE, USERNAME, '%1doc' || FILENAME, NOTE, DOCID FROM SRC.DOCUMENT")
                       .arg(copy));
        db.execute(QStringLiteral("DETACH DATABASE SRC"));
        db.ensureSpeedIndexes();
    }
    QDir().mkpath(copy + QStringLiteral("doc") + open);
    double ms = 0;
    runProgram(QStringLiteral("cp"), {QStringLiteral("-a"), open + QStringLiteral("docs"), copy + QStringLiteral("doc") + open}, {}, &ms);
    TMemIniFile ini(copy + QStringLiteral("Laptop.qvp"));
    ini.WriteString(QStringLiteral("DocDB"), QStringLiteral("Path"), copy);
    ini.WriteString(QStringLiteral("DocDB_Params"), QStringLiteral("PATH"), copy);
    ini.UpdateFile();
    QFile done(base + QStringLiteral("complete"));
    done.open(QIODevice::WriteOnly);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetDialogHandler([](const DialogRequest &r) { return r.kind == DialogKind::Modal ? 0 : mrOk; });
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--documents"));
    const int n = at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : 100000;
    const QString base = syncBenchFolder(n);
    makeDatabases(base, n);
    const QString open = base + QStringLiteral("open/");
    const QString copy = base + QStringLiteral("copy/");
    CurrCfg.FtiCreateMode = 0;
    CurrCfg.CommonFilesPath = base + QStringLiteral("common/");
    QDir().mkpath(CurrCfg.CommonFilesPath);
    AdminCfg.DocUpdateEditDate = false;

    // The alternative: one join comparing the columns, and rsync's look at the files.
    double sqliteMs = 0, rsyncMs = 0;
    const QString differing = runProgram(
        QStringLiteral("sqlite3"), {copy + QStringLiteral("DOCUMENT.DB")},
        QStringLiteral("ATTACH DATABASE '%1DOCUMENT.DB' AS O;\n"
                       "SELECT COUNT(*) FROM DOCUMENT C JOIN O.DOCUMENT D ON D.DOCID = C.SYNCDOCID WHERE "
                       "C.NAME IS NOT D.NAME OR C.NUMBER IS NOT D.NUMBER OR C.APPLNAME IS NOT D.APPLNAME OR C.DOCTYPE IS NOT D.DOCTYPE "
                       "OR C.USERNAME IS NOT D.USERNAME OR C.NOTE IS NOT D.NOTE OR C.PROJECT IS NOT D.PROJECT "
                       "OR C.CREATEDATE IS NOT D.CREATEDATE;\n")
            .arg(open)
            .toUtf8(),
        &sqliteMs);
    const QString rsync = runProgram(QStringLiteral("rsync"),
                                     {QStringLiteral("-a"), QStringLiteral("--dry-run"), QStringLiteral("--itemize-changes"),
                                      open + QStringLiteral("docs/"), copy + QStringLiteral("doc") + open + QStringLiteral("docs/")},
                                     {}, &rsyncMs);
    std::printf("alternative: sqlite3 join %.1f ms (%s differing), rsync --dry-run %.1f ms (%lld lines), together %.1f ms\n", sqliteMs,
                qPrintable(differing), rsyncMs, static_cast<long long>(rsync.isEmpty() ? 0 : rsync.count(u'\n') + 1),
                sqliteMs + rsyncMs);

    TSession session;
    TDModul dm(&session);
    dm.DatabaseDoc.Params = {QStringLiteral("PATH=") + open};
    dm.DatabaseAppl.Params = dm.DatabaseDoc.Params;
    dm.DatabaseDoc.Open();
    dm.SetCachedUpdatesByDriver(dm.DatabaseDoc);
    dm.OpenApplDB();
    TDatabase syncDb(&session);
    syncDb.Params = {QStringLiteral("PATH=") + copy};
    syncDb.Open();
    syncDb.acquireExclusive();
    BenchStopwatch watch;
    dm.DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    dm.DokSQL.Open();
    TSyncOptions options;
    options.DataPriority = 0;
    options.FilePriority = 1;
    options.SyncBlobs = true;
    options.SyncTodos = false;
    TSyncRun run(dm, syncDb, copy + QStringLiteral("Laptop.qvp"), copy + QStringLiteral("doc"), options);
    int changes = 0;
    run.OnLog = [&changes](const QString &) { ++changes; };
    run.SynchronizeDocuments();
    const BenchLap lap = watch.lap();
    std::printf("run over %d unchanged pairs: %.1f ms wall, %.1f ms cpu, %d log lines, %lld failed; %.2fx the alternative; "
                "peak memory %.1f MB\n",
                n, lap.wall, lap.cpu, changes, static_cast<long long>(run.FailedRecords().size()), lap.wall / (sqliteMs + rsyncMs),
                peakKilobytes() / 1024.0);
    syncDb.releaseExclusive();
    syncDb.Close();
    dm.CloseDocDB();
    dm.CloseApplDB();
    return 0;
}
