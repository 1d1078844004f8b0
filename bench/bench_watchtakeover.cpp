// Taking watched files over, and the index server's window on a large job
// table, in one run on /dev/shm (memory: the disk's speed left out):
//   1. The main window watches a folder with FileOperation 1 (move into the
//      store) and no record editor, on a database that holds D documents
//      already; cp writes N files in; the time until the last is a document
//      and the folder is empty. The folder is looked at as the program
//      ships it: every TimerInterval (2,000 ms) after a change. Against what
//      the same needs at the least from the shell: one `mv` of all files into
//      a folder, plus one sqlite3 INSERT per file, all in one transaction,
//      into a copy of the same document database (its triggers and indexes
//      that call the program's own SQL functions dropped for sqlite3).
//      Targets: at least 300 files/s and at most 3 times the shell's time.
//   2. The index server's window ("Corvane") opened on an INDEXER table of
//      1,000,000 rows: the time from creating it to its first painted picture.
//      Target: 300 ms.
//
//   bench_watchtakeover [--files N] [--docs D] [--jobs N] [--interval MS] [--after-new 1]
//                                               (1000, 0, 1000000, 2000, 0)
#include "bench/benchhome.h"
#include "bench/benchtime.h"
#include "capture/dialogs/exchange/indexerinfo.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/foldertakeover.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

int argumentValue(const QStringList &args, const char *name, int fallback)
{
    const int i = int(args.indexOf(QLatin1String(name)));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

void makeFiles(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile f(folder + QStringLiteral("/beleg%1.pdf").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4\n" + QByteArray(2000, char('a' + i % 26)));
    }
}

double shellMs(const QString &script)
{
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    if (rc != 0)
        std::fprintf(stderr, "failed (%d): %s\n", rc, qPrintable(script.left(200)));
    return double(t.nsecsElapsed()) / 1e6;
}

// The documents whose keys the counter drew from `first` on: a range of the
// table's key, which costs the same however many documents are stored (a
// search by name would read them all at every look).
int documentsFrom(TDModul &dm, qint64 first)
{
    TSqlResult r = dm.DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID >= :F AND DOCID < 500000000"),
                                          {{QStringLiteral("F"), first}});
    return r.next() ? r.value(0).toInt() : -1;
}

qint64 nextDocId(TDModul &dm)
{
    TSqlResult r = dm.DatabaseDoc.execute(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID'"));
    return r.next() ? r.value(0).toInt64() : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int files = argumentValue(args, "--files", 1000);
    const int jobs = argumentValue(args, "--jobs", 1000000);
    const int docs = argumentValue(args, "--docs", 0);
    const int interval = argumentValue(args, "--interval", TAdminCfgRec().TimerInterval);
    QTemporaryDir root(QStringLiteral("/dev/shm/qv-bench-watch-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "/dev/shm is not writable\n");
        return 1;
    }
    const QString home = root.path() + u'/';
    benchhome::use(home);
    SetDialogHandler([](const DialogRequest &r) {
        std::fprintf(stderr, "asked: %s\n", qPrintable(r.text.left(200)));
        return r.defaultResult;
    });
    RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    TFormMain window(dm);
    window.resize(1000, 700);
    window.show();
    window.FormShow();
    QApplication::processEvents();
    const QString database = CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB");
    if (docs > 0) {
        BenchStopwatch fill;
        // Numbered as the program numbers them: the counter has drawn their
        // keys, and every new document's key follows them. With --after-new
        // they carry keys above the counter's (a database merged from
        // another), so that every new document is placed before all of them.
        const qint64 first = argumentValue(args, "--after-new", 0) != 0 ? 500000000 : 1000;
        dm.DatabaseDoc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) "
                                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                              "SELECT %3 + i, 'Akte ' || i, '%2akten/akte' || i || '.pdf' FROM n")
                                   .arg(docs)
                                   .arg(home)
                                   .arg(first));
        if (first < 500000000)
            dm.DatabaseDoc.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = %1 WHERE IDNAME = 'DOCID'").arg(first + docs + 1));
        std::fprintf(stderr, "%d documents there before, added in %.0f ms\n", docs, fill.lap().wall);
    }

    // The shell's least: a copy of the database as it is now, mv and INSERTs.
    const QString shellDb = home + QStringLiteral("shell.db");
    QFile::copy(database, shellDb);
    shellMs(QStringLiteral("sqlite3 '%1' \"SELECT 'DROP ' || type || ' ' || name || ';' FROM sqlite_master WHERE type = 'trigger' "
                           "OR (type = 'index' AND sql LIKE '%qv_%')\" | sqlite3 '%1'")
                .arg(shellDb));
    makeFiles(home + QStringLiteral("shell-scan"), files);
    QDir().mkpath(home + QStringLiteral("shell-store"));
    QFile script(home + QStringLiteral("inserts.sql"));
    script.open(QIODevice::WriteOnly);
    script.write("BEGIN;\n");
    for (int i = 0; i < files; ++i)
        script.write(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) VALUES (%1, 'beleg%2', '%3shell-store/beleg%2.pdf');\n")
                         .arg(900000000 + i).arg(i).arg(home).toUtf8());
    script.write("COMMIT;\n");
    script.close();
    const double mvMs = shellMs(QStringLiteral("cd '%1shell-scan' && mv -- * ../shell-store/").arg(home));
    const double insertMs = shellMs(QStringLiteral("sqlite3 '%1' < '%2'").arg(shellDb, script.fileName()));

    // Ours: the watcher, the timer and the batch, as in the program.
    const QString watched = home + QStringLiteral("scan");
    const QString staging = home + QStringLiteral("staging");
    makeFiles(staging, files);
    QDir().mkpath(watched);
    AdminCfg.DefaultFilePath = home + QStringLiteral("ablage/");
    AdminCfg.FileOperation = 1;
    AdminCfg.ShowPropDlg = false;
    AdminCfg.Watch = true;
    AdminCfg.Path = watched + u'/';
    AdminCfg.TimerInterval = interval;
    window.ApplyOptions();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    if (!window.FolderTakeOver().DirWatchRunning()) {
        std::fprintf(stderr, "the folder is not watched\n");
        return 1;
    }
    // The window shows every document, as after a start on that database
    // (the watch made its index on the file names first). Opened anew: a
    // refresh keeps the look at the table's file from before the index.
    dm.DokSQL.Close();
    dm.DokSQL.Open();
    QApplication::processEvents();
    const qint64 firstNew = nextDocId(dm);
    BenchStopwatch t;
    shellMs(QStringLiteral("cp '%1'/* '%2'/").arg(staging, watched));
    QElapsedTimer limit;
    limit.start();
    int taken = 0;
    while (limit.elapsed() < 600000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        taken = documentsFrom(dm, firstNew);
        if (taken >= files && QDir(watched).entryList(QDir::Files).isEmpty())
            break;
        QThread::msleep(5);
    }
    const BenchLap ours = t.lap();
    const double perSecond = ours.wall > 0 ? files * 1000.0 / ours.wall : 0;
    const double shell = mvMs + insertMs;
    std::printf("take-over of %d files on /dev/shm (FileOperation 1, no record editor, TimerInterval %d ms, %d documents "
                "before): %d taken\n",
                files, interval, docs, taken);
    std::printf("  ours (cp in, until the last is a document): %8.1f ms wall, %8.1f ms CPU: %.0f files/s; at least 300: %s\n",
                ours.wall, ours.processCpu, perSecond, perSecond >= 300 ? "yes" : "NO");
    std::printf("  shell: one mv of all %8.1f ms + sqlite3 INSERTs in one transaction %8.1f ms = %8.1f ms; ours %.2f times; "
                "at most 3: %s\n",
                mvMs, insertMs, shell, shell > 0 ? ours.wall / shell : 0.0, ours.wall <= 3 * shell ? "yes" : "NO");
    std::fflush(stdout);
    AdminCfg.Watch = false;
    window.ApplyOptions();

    // The index server's window on a large job table.
    try {
        dm.DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM INDEXER"));
    } catch (const std::exception &) {
        dm.CreateIndexerTable(dm.DatabaseDoc);
    }
    BenchStopwatch fill;
    dm.DatabaseDoc.execute(QStringLiteral("INSERT INTO INDEXER (DOCID, OPERATION, POSTDATE, FILENAME) "
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "SELECT i, 1, '2026-12-14 08:00:00', '/ablage/beleg' || i || '.pdf' FROM n")
                               .arg(jobs));
    TSqlResult count = dm.DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM INDEXER"));
    const int rows = count.next() ? count.value(0).toInt() : -1;
    std::fprintf(stderr, "INDEXER filled with %d rows in %.0f ms\n", rows, fill.lap().wall);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        BenchStopwatch open;
        auto *form = new TFormIndexerInfo(dm, &window);
        form->setWindowFlag(Qt::Window);
        form->resize(1000, 560);
        form->show();
        const QPixmap picture = form->grab();
        const BenchLap painted = open.lap();
        best = std::min(best, painted.wall);
        std::printf("  Corvane window, %d jobs, created to first paint: %7.1f ms wall, %7.1f ms CPU\n", rows, painted.wall,
                    painted.cpu);
        if (run == 0 && !qEnvironmentVariableIsEmpty("QV_BENCH_SCREENSHOTS"))
            picture.save(qEnvironmentVariable("QV_BENCH_SCREENSHOTS") + QStringLiteral("/bench_corvane.png"));
        delete form;
        QApplication::processEvents();
    }
    std::printf("Corvane window at %d jobs: best %.1f ms; within 300 ms: %s\n", rows, best, best <= 300 ? "yes" : "NO");
    std::fflush(stdout);
    // The process ends without tearing the window down (a million jobs); its
    // folder in memory is removed first.
    root.remove();
    std::_Exit(0);
}
