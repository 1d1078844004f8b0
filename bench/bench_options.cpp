// The options dialog's heavy parts against the obvious alternatives:
//
//  1. The clean-up of 20,000 ticked folders (the dialog's own, with its
//     progress window, and the bare pass) against a sort-and-prefix pass in
//     Python over the same list (python3, timed inside Python).
//  2. The folder tree of "Erweitert" on a folder of 10,000 sub-folders, from
//     building to the painted level, against QFileSystemModel in a QTreeView
//     (from setting the root to the painted level after directoryLoaded).
//  3. The dialog on a document database of 1,000,000 documents (SQLite, the
//     embedded default), from creating it to its first paint.
//
//   bench_options [--folders N] [--subfolders N] [--documents N]
#include "bench/benchtime.h"
#include "mainwindow/dialogs/options/optionsform.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/session.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>

namespace {

int argValue(const QStringList &args, const char *name, int fallback)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

QString benchFolder(const char *part, int n)
{
    return QDir::tempPath() + QStringLiteral("/quarvo_bench_options_%1_%2/").arg(QLatin1String(part)).arg(n);
}

// Paints the widget now and lets the paint events through.
void paintNow(QWidget &w)
{
    w.repaint();
    QApplication::processEvents();
}

void cleanUp(int count)
{
    const QString watched = QStringLiteral("/srv/archiv/");
    QStringList entries;
    entries.reserve(count);
    // A quarter on top, the rest below them, and a few outside the watched folder.
    for (int i = 0; i < count; ++i) {
        const int top = i % (count / 4);
        if (i % 50 == 49)
            entries << QStringLiteral("/mnt/b/srv/archiv/k%1/").arg(i);
        else if (i < count / 4)
            entries << watched + QStringLiteral("k%1/").arg(top, 5, 10, QLatin1Char('0'));
        else
            entries << watched + QStringLiteral("k%1/u%2/").arg(top, 5, 10, QLatin1Char('0')).arg(i);
    }
    const QString listFile = benchFolder("list", count) + QStringLiteral("folders.txt");
    QDir().mkpath(benchFolder("list", count));
    {
        QFile f(listFile);
        f.open(QIODevice::WriteOnly);
        f.write(entries.join(u'\n').toUtf8());
    }

    QStringList bare = entries;
    BenchStopwatch watch;
    CleanWatchedFolders(bare, watched);
    const BenchLap bareLap = watch.lap();

    TSession session;
    TDModul dm(&session);
    TFormOptions dialog(dm);
    dialog.show();
    QApplication::processEvents();
    AdminCfg.Path = watched;
    dialog.WatchedFolderList.Assign(entries);
    watch.restart();
    dialog.CleanWatchedFolderList();
    const BenchLap dialogLap = watch.lap();

    const QString script = QStringLiteral(
        "import sys,time\n"
        "lines=open(sys.argv[1],encoding='utf-8').read().split('\\n')\n"
        "t=time.perf_counter()\n"
        "w=sys.argv[2]\n"
        "lines.sort()\n"
        "kept=[]\n"
        "for e in lines:\n"
        "    if e.startswith(w) and not (kept and e.startswith(kept[-1])):\n"
        "        kept.append(e)\n"
        "print('%.3f %d' % ((time.perf_counter()-t)*1000, len(kept)))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, listFile, watched});
    python.waitForFinished(60000);
    const QStringList answer = QString::fromUtf8(python.readAllStandardOutput()).split(u' ');
    std::printf("clean-up of %d ticked folders (%lld kept)\n", count, qlonglong(bare.size()));
    std::printf("  bare pass                %8.1f ms wall %8.1f ms cpu\n", bareLap.wall, bareLap.cpu);
    std::printf("  dialog (progress window) %8.1f ms wall %8.1f ms cpu (%d kept)\n", dialogLap.wall, dialogLap.cpu,
                dialog.WatchedFolderList.Count());
    std::printf("  python sort-and-prefix   %8s ms (%s kept)\n", qPrintable(answer.value(0)),
                qPrintable(answer.value(1).trimmed()));
}

void folderTree(int count)
{
    const QString root = benchFolder("tree", count) + QStringLiteral("watch/");
    if (!QFile::exists(benchFolder("tree", count) + QStringLiteral("complete"))) {
        QDir(benchFolder("tree", count)).removeRecursively();
        for (int i = 0; i < count; ++i)
            QDir().mkpath(root + QStringLiteral("Ordner %1").arg(i, 5, 10, QLatin1Char('0')));
        QFile done(benchFolder("tree", count) + QStringLiteral("complete"));
        done.open(QIODevice::WriteOnly);
    }
    std::printf("folder of %d sub-folders to the painted level\n", count);
    for (int run = 0; run < 3; ++run) {
        TSession session;
        TDModul dm(&session);
        TFormOptions dialog(dm);
        dialog.resize(640, 470);
        dialog.show();
        QApplication::processEvents();
        dialog.CBDirWatch->setChecked(true);
        dialog.RBtnDWPath->setChecked(true);
        dialog.CBWatchSubtrees->setChecked(true);
        dialog.EditDWPath->setText(root);
        BenchStopwatch watch;
        dialog.SelectPage(QStringLiteral("DirWatchNT"));
        paintNow(*dialog.TreeViewWatchedPath);
        const BenchLap ours = watch.lap();

        QTreeView view;
        view.resize(400, 300);
        QFileSystemModel model;
        model.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
        view.setModel(&model);
        view.show();
        QApplication::processEvents();
        bool loaded = false;
        QObject::connect(&model, &QFileSystemModel::directoryLoaded, &view, [&](const QString &path) {
            if (QDir::cleanPath(path) == QDir::cleanPath(root))
                loaded = true;
        });
        watch.restart();
        view.setRootIndex(model.setRootPath(root));
        while (!loaded || model.rowCount(view.rootIndex()) < count)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        paintNow(view);
        const BenchLap theirs = watch.lap();
        std::printf("  run %d: ours %8.1f ms wall (%d nodes)   QFileSystemModel %8.1f ms wall (%d rows)\n", run + 1,
                    ours.wall, dialog.TreeViewWatchedPath->topLevelItem(0)->childCount(), theirs.wall,
                    model.rowCount(view.rootIndex()));
    }
}

void bigDatabase(int documents)
{
    const QString folder = benchFolder("docs", documents);
    auto configure = [&](TDatabase &db) {
        db.DriverName = QStringLiteral("STANDARD");
        db.Params = {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX")};
    };
    if (!QFile::exists(folder + QStringLiteral("complete"))) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        std::fprintf(stderr, "building %d documents in %s ...\n", documents, qPrintable(folder));
        TSession session;
        TDatabase db(&session);
        configure(db);
        db.Open();
        QStringList lines;
        BuildDocumentTableSql(lines, db, QStringLiteral("DOCUMENT"));
        db.execute(lines, {}, false);
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, PROJECT) "
                                  "SELECT i, 'N' || i, 'Dokument ' || i, 'Projekt ' || (i % 100) FROM n")
                       .arg(documents));
        db.Close();
        QFile done(folder + QStringLiteral("complete"));
        done.open(QIODevice::WriteOnly);
    }
    TSession session;
    TDModul dm(&session);
    configure(dm.DatabaseDoc);
    dm.DatabaseDoc.Open();
    dm.DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    BenchStopwatch watch;
    dm.DokSQL.Open();
    const BenchLap open = watch.lap();
    std::printf("dialog on %d documents\n", documents);
    for (int run = 0; run < 3; ++run) {
        watch.restart();
        TFormOptions dialog(dm);
        dialog.show();
        paintNow(dialog);
        const BenchLap lap = watch.lap();
        std::printf("  run %d: to the first paint %8.1f ms wall %8.1f ms cpu (the query opened in %.1f ms)\n", run + 1,
                    lap.wall, lap.cpu, open.wall);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetDialogHandler([](const DialogRequest &r) { return r.kind == DialogKind::Modal ? 0 : mrOk; });
    const QStringList args = app.arguments();
    CurrCfg.CommonFilesPath = benchFolder("common", 0);
    QDir().mkpath(CurrCfg.CommonFilesPath);
    cleanUp(argValue(args, "--folders", 20000));
    folderTree(argValue(args, "--subfolders", 10000));
    bigDatabase(argValue(args, "--documents", 1000000));
    return 0;
}
