// Making a synchronisation copy of a search of many documents with small
// files (CreateSyncDatabase: rows, side tables, files, counters, access file,
// the source's protocol lines), against what the same needs from the shell:
// `rsync -a` of the files plus the sqlite3 program copying the rows into an
// attached file (DOCUMENT with SYNCDOCID, TODO) in one run.
//
//   bench_synccopy [--documents N] [--runs R] [--no-window]
//
// The source (N documents, a task for every tenth, files of 200 bytes in
// folders of 1,000) is made once in the temporary folder and kept. Our copy
// runs with its progress window shown, as the new-database wizard shows it
// (two text lines, the bar, the cancel button), unless --no-window; the
// files of each folder go through the shell copy with its own progress
// window. Run it on a display (Xvfb) or with QT_QPA_PLATFORM=offscreen.
// Each side starts after the removal of its run before is on the disk.
#include "bench/benchtime.h"
#include "bench/docdatabase.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/sync/synccopy.h"
#include "mainwindow/common/warten.h"
#include "platform/db/session.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/shell/fileops.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace {

int syncBenchArg(const QStringList &args, const char *name, int fallback)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    return 0;
}

void makeSource(const QString &root, int n)
{
    if (QFile::exists(root + QStringLiteral("complete")))
        return;
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    TSession session;
    TDatabase db(&session);
    db.Params = {QStringLiteral("PATH=") + root};
    db.Open();
    createDocumentDatabase(db, root);
    const QByteArray content(200, 'x');
    db.StartTransaction();
    TSqlStatement doc(db, QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, PROJECT, FILENAME, APPLNAME) VALUES (?, ?, ?, ?, 'Brief')"), false);
    TSqlStatement todo(db, QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (?, ?, 'Prüfen')"), false);
    for (int i = 1; i <= n; ++i) {
        const QString folder = root + QStringLiteral("files/%1/").arg(i / 1000);
        if (i % 1000 == 0 || i == 1)
            QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("Dokument %1.txt").arg(i);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.close();
        doc.bindValue(0, i);
        doc.bindValue(1, QStringLiteral("Dokument %1").arg(i));
        doc.bindValue(2, QStringLiteral("Projekt\\%1").arg(i % 50));
        doc.bindValue(3, file);
        doc.execute().finish();
        if (i % 10 == 0) {
            todo.bindValue(0, i / 10);
            todo.bindValue(1, i);
            todo.execute().finish();
        }
    }
    db.Commit();
    RepairIdentTable(db);
    db.Close();
    QFile done(root + QStringLiteral("complete"));
    done.open(QIODevice::WriteOnly);
}

BenchLap ourCopy(const QString &root, const QString &target, bool window, int *copied, int *notCopied)
{
    QDir(target).removeRecursively();
    QFile::remove(target + QStringLiteral(".qvp"));
    TSession session;
    TDModul dm(&session);
    SetParadoxParams(dm.DatabaseDoc, root);
    dm.DatabaseDoc.Open();
    dm.DatabaseDoc.execute(QStringLiteral("DELETE FROM DOCPRTCL"));   // the lines of the run before
    dm.DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    dm.DokSQL.Open();
    TDatabase copy(&session);
    QDir().mkpath(target);
    SetParadoxParams(copy, target);
    copy.Open();
    // The removal of the run before on the disk first: our copy syncs its
    // file system once, and would pay for that too.
    shell::syncFileSystem(root);
    TSyncCopyReport report;
    TSyncCopyOptions options;
    TWartenForm wait;
    if (window) {
        wait.ProgressBar->setMaximum(dm.DokSQL.RecordCount() + 21);
        wait.ProgressBar->setValue(1);
        wait.SetTopText(QStringLiteral("Kopiere Daten..."));
        wait.LabelTop->show();
        wait.LabelBottom->show();
        wait.BtnCancel->setVisible(true);
        wait.show();
        options.Wait = &wait;
    }
    const QString qvp = target + QStringLiteral(".qvp");
    options.WriteAccessFile = [&] {
        WriteSyncCopyAccessFile(qvp, [&](const QString &draft) {
            dm.WriteAccessFile(draft, QStringLiteral("Kopie"), &copy, nullptr);
            WriteSyncSourceToAccessFile(draft, CurrCfg.DocDbFile);
        });
        return true;
    };
    BenchStopwatch watch;
    *notCopied = CreateSyncDatabase(dm, copy, target, qvp, options, &report);
    const BenchLap lap = watch.lap();
    *copied = report.Copied;
    dm.DokSQL.Close();
    return lap;
}

double theirCopy(const QString &root, const QString &target, QString *rows)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target + QStringLiteral("doc") + root);
    shell::syncFileSystem(root);   // as before our copy
    BenchStopwatch watch;
    QProcess rsync;
    rsync.start(QStringLiteral("rsync"), {QStringLiteral("-a"), root + QStringLiteral("files"),
                                          target + QStringLiteral("doc") + root});
    rsync.waitForFinished(600000);
    QProcess sqlite;
    sqlite.setProcessChannelMode(QProcess::MergedChannels);
    sqlite.start(QStringLiteral("sqlite3"), {target + QStringLiteral("DOCUMENT.DB")});
    sqlite.write(QStringLiteral("ATTACH '%1DOCUMENT.DB' AS s;\n"
                                "BEGIN; CREATE TABLE DOCUMENT AS SELECT *, DOCID AS SYNCDOCID FROM s.DOCUMENT;\n"
                                "UPDATE DOCUMENT SET FILENAME = '%2doc' || FILENAME;\n"
                                "CREATE TABLE TODO AS SELECT * FROM s.TODO; COMMIT;\n"
                                "SELECT COUNT(*) FROM DOCUMENT;\n")
                     .arg(root, target)
                     .toUtf8());
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(600000);
    const double ms = watch.lap().wall;
    *rows = QString::fromUtf8(sqlite.readAll()).trimmed();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetDialogHandler([](const DialogRequest &r) { return r.kind == DialogKind::Modal ? 0 : mrOk; });
    const QStringList args = app.arguments();
    const int n = syncBenchArg(args, "--documents", 100000);
    const int runs = syncBenchArg(args, "--runs", 1);
    const bool window = !args.contains(QStringLiteral("--no-window"));
    if (QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        std::printf("rsync and sqlite3 are needed for the comparison\n");
        return 1;
    }
    const QString base = QDir::tempPath() + QStringLiteral("/quarvo_bench_synccopy_%1/").arg(n);
    const QString root = base + QStringLiteral("quelle/");
    BenchStopwatch setup;
    makeSource(root, n);
    std::printf("synchronisation copy of %d documents with files of 200 bytes (source ready in %.1f s)\n", n,
                setup.lap().wall / 1000.0);
    std::printf("  ours: CreateSyncDatabase (rows in one transaction, files by the shell copy per folder, %s)\n",
                window ? "its progress window shown" : "no progress window");
    std::printf("  theirs: rsync -a of the files, then the sqlite3 shell copying DOCUMENT and TODO into an attached file\n");
    CurrCfg.DocDbFile = root + QStringLiteral("quelle.qvp");
    AdminCfg.Protocol = true;
    for (int run = 1; run <= runs; ++run) {
        int copied = 0, notCopied = 0;
        const BenchLap ours = ourCopy(root, base + QStringLiteral("ours/Kopie/"), window, &copied, &notCopied);
        QString rows;
        const double theirs = theirCopy(root, base + QStringLiteral("theirs/"), &rows);
        std::printf("  run %d: ours %9.1f ms wall %9.1f ms cpu (%d rows, %d files not copied)   rsync -a + sqlite3 %9.1f ms (%s rows)   %.2fx\n",
                    run, ours.wall, ours.cpu, copied, notCopied, theirs, qPrintable(rows), ours.wall / theirs);
    }
    std::printf("  peak memory %.1f MB\n", peakMegabytes());
    return 0;
}
