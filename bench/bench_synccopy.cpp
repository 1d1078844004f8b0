// Making a synchronisation copy of a search of many documents with small
// files (CreateSyncDatabase: rows, side tables, files, counters, access file,
// the source's protocol lines), against what the same needs from the shell:
// `rsync -a` of the files plus the sqlite3 program copying the rows into an
// attached file (DOCUMENT with SYNCDOCID, TODO) in one run.
//
//   bench_synccopy [--documents N] [--runs R] [--no-window] [--leave-trash] [--folder DIR]
//
// The source (N documents, a task for every tenth, files of 200 bytes in
// folders of 1,000) is made once in the temporary folder and kept. Our copy
// runs with its progress window shown, as the new-database wizard shows it
// (two text lines, the bar, the cancel button), unless --no-window; the
// files of each folder go through the shell copy with its own progress
// window. Run it on a display (Xvfb) or with QT_QPA_PLATFORM=offscreen.
//
// The two sides take turns in which goes first, each run into folders of its
// own; each side starts after what was written before it is on the disk (our
// copy syncs its file system once, and would pay for that too). A finished
// run's folders are renamed into the trash folder: removing 200,000 small
// files takes a minute on a busy disk, which is spent once after the last
// run (or left for the caller with --leave-trash, when two builds take turns).
// --folder puts source and copies below DIR instead of the temporary folder
// (/dev/shm: the costs of both sides without the disk's, whose figures swing
// with what other programs write). Each run's line is printed as it finishes; the last lines give the median
// and the spread of each side and of the ratio.
#include "bench/benchtime.h"
#include "bench/docdatabase.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dialogs/sync/synccopy.h"
#include "mainwindow/common/warten.h"
#include "platform/db/session.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/shell/fileops.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

int syncBenchArg(const QStringList &args, const char *name, int fallback)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

// The machine's load (1, 5 and 15 minutes) as /proc/loadavg has it.
QString syncBenchLoad()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(loadavg.readAll()).section(u' ', 0, 2);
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

// The source in the page cache before the first run, which would otherwise
// read it from the disk for the side that goes first: its table files and
// every document file read once.
void warmSource(const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

BenchLap ourCopy(const QString &root, const QString &target, bool window, int *copied, int *notCopied)
{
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
    // What the run before wrote on the disk first: our copy syncs its file
    // system once, and would pay for that too.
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
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each line as it comes, also into a file
    QApplication app(argc, argv);
    SetDialogHandler([](const DialogRequest &r) { return r.kind == DialogKind::Modal ? 0 : mrOk; });
    const QStringList args = app.arguments();
    const int n = syncBenchArg(args, "--documents", 100000);
    const int runs = syncBenchArg(args, "--runs", 5);
    const bool window = !args.contains(QStringLiteral("--no-window"));
    if (QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        std::printf("rsync and sqlite3 are needed for the comparison\n");
        return 1;
    }
    const qsizetype folderArg = args.indexOf(QStringLiteral("--folder"));
    const QString parent = folderArg >= 0 && folderArg + 1 < args.size() ? args.at(folderArg + 1) : QDir::tempPath();
    const QString base = parent + QStringLiteral("/quarvo_bench_synccopy_%1/").arg(n);
    const QString root = base + QStringLiteral("quelle/");
    BenchStopwatch setup;
    makeSource(root, n);
    warmSource(root);
    std::printf("synchronisation copy of %d documents with files of 200 bytes (source ready and read in %.1f s)\n", n,
                setup.lap().wall / 1000.0);
    std::printf("  ours: CreateSyncDatabase (rows in one transaction, files by the shell copy per folder, %s)\n",
                window ? "its progress window shown" : "no progress window");
    std::printf("  theirs: rsync -a of the files, then the sqlite3 shell copying DOCUMENT and TODO into an attached file\n");
    CurrCfg.DocDbFile = root + QStringLiteral("quelle.qvp");
    AdminCfg.Protocol = true;
    // Every run writes into folders of its own, moved into the trash when done.
    const QString runFolder = base + QStringLiteral("runs/");
    const QString trash = base + QStringLiteral("trash/");
    QDir().mkpath(trash);
    if (QDir(runFolder).exists())
        QDir().rename(runFolder, trash + QStringLiteral("left-%1").arg(::getpid()));
    const auto toTrash = [&](const QString &folder, const QString &name) {
        QDir().rename(folder, trash + QStringLiteral("%1-%2").arg(::getpid()).arg(name));
    };
    QList<double> oursMs, theirsMs, ratios;
    for (int run = 1; run <= runs; ++run) {
        const QString ourFolder = runFolder + QStringLiteral("ours%1/").arg(run);
        const QString theirFolder = runFolder + QStringLiteral("theirs%1/").arg(run);
        int copied = 0, notCopied = 0;
        BenchLap ours;
        double theirs = 0;
        QString rows;
        // Odd runs ours first, even runs theirs first.
        if (run % 2) {
            ours = ourCopy(root, ourFolder + QStringLiteral("Kopie/"), window, &copied, &notCopied);
            theirs = theirCopy(root, theirFolder, &rows);
        } else {
            theirs = theirCopy(root, theirFolder, &rows);
            ours = ourCopy(root, ourFolder + QStringLiteral("Kopie/"), window, &copied, &notCopied);
        }
        toTrash(ourFolder, QStringLiteral("ours%1").arg(run));
        toTrash(theirFolder, QStringLiteral("theirs%1").arg(run));
        oursMs << ours.wall;
        theirsMs << theirs;
        ratios << ours.wall / theirs;
        std::printf("  run %d (%s first): ours %9.1f ms wall %9.1f ms cpu (%d rows, %d files not copied)   rsync -a + sqlite3 %9.1f ms (%s rows)   %.2fx   load %s\n",
                    run, run % 2 ? "ours" : "theirs", ours.wall, ours.cpu, copied, notCopied, theirs, qPrintable(rows),
                    ours.wall / theirs, qPrintable(syncBenchLoad()));
        std::fflush(stdout);
    }
    const auto spread = [](const char *what, const QList<double> &v, const char *unit) {
        std::printf("  %-22s median %9.2f %s   min %9.2f   max %9.2f   (%lld runs)\n", what, benchMedian(v), unit,
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), qlonglong(v.size()));
    };
    if (runs > 0) {
        spread("ours", oursMs, "ms");
        spread("rsync -a + sqlite3", theirsMs, "ms");
        spread("ours / theirs", ratios, "x ");
    }
    std::printf("  peak memory %.1f MB\n", peakMegabytes());
    std::fflush(stdout);
    if (!args.contains(QStringLiteral("--leave-trash"))) {
        BenchStopwatch removal;
        QProcess rm;
        rm.start(QStringLiteral("rm"), {QStringLiteral("-rf"), trash});
        rm.waitForFinished(-1);
        std::printf("  the runs' folders removed in %.1f s\n", removal.lap().wall / 1000.0);
    }
    return 0;
}
