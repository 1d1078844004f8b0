// Copying the files of selected documents to the clipboard: the main window's
// copy command on 100,000 selected documents of a database of a million
// (every document of the search is selected; each has its file), against
// QMimeData::setUrls over the same paths with the URI list Qt hands a reader.
// Qt's side starts from the paths in memory: it reads no database and looks
// at no file, which our side must do.
// Targets: at most 1.5 x Qt's time, and under a second.
//
//   bench_clipboard_files            build the database and files if needed, run
//   bench_clipboard_files --rows N   N documents, N / 10 of them selected
//   bench_clipboard_files --runs N   N runs of each side (5), medians
#include "bench/benchhome.h"
#include "bench/benchtime.h"
#include "mainwindow/window/formmain.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace {

QString benchHome(int rows) { return benchhome::folder("clipboard", rows); }
QString docFolder(int rows) { return benchhome::documentFolder(benchHome(rows)); }
QString fileFolder(int rows) { return benchHome(rows) + QStringLiteral("Akten mit Leerzeichen/"); }

void useBenchHome(int rows) { benchhome::use(benchHome(rows)); }

// Every tenth document is an "Akte" with a file of its own; the others name
// files that do not exist.
void build(int rows)
{
    if (benchhome::reuseOrCreate(benchHome(rows), qPrintable(QStringLiteral("%1 documents and %2 files").arg(rows).arg(rows / 10))))
        return;
    QDir().mkpath(fileFolder(rows));
    for (int i = 10; i <= rows; i += 10) {
        QFile f(fileFolder(rows) + QStringLiteral("Akte %1 ä.txt").arg(i));
        f.open(QIODevice::WriteOnly);
    }
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_build"));
    raw.setDatabaseName(docFolder(rows) + QStringLiteral("DOCUMENT.DB"));
    if (!raw.open())
        qFatal("cannot open DOCUMENT.DB");
    registerSqliteFunctions(sqliteHandle(raw));
    QSqlQuery q(raw);
    raw.transaction();
    if (!q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO DOCUMENT (DOCID, NUMBER, PROJECT, NAME, STATE, USERNAME, DV, PRIVAT, APPLNAME, "
                               "FILENAME, CREATEDATE, EDITDATE, DOCTYPE) SELECT i, 'D-' || i, 'Verwaltung', "
                               "CASE WHEN i % 10 = 0 THEN 'Akte ' || i ELSE 'Dokument ' || i END, 'offen', 'user', 'D', 'F', "
                               "'Brief', '%2' || CASE WHEN i % 10 = 0 THEN 'Akte ' ELSE 'fehlt ' END || i || ' ä.txt', "
                               "'2024-01-05T10:00:00', '2024-02-05T10:00:00', 'D' FROM n")
                    .arg(rows)
                    .arg(fileFolder(rows))))
        qFatal("insert failed");
    raw.commit();
    q.finish();
    raw.close();
    benchhome::markComplete(benchHome(rows));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int rows = 1000000, runs = 5;
    if (const int i = int(args.indexOf(QStringLiteral("--rows"))); i > 0 && i + 1 < args.size())
        rows = args.at(i + 1).toInt();
    if (const int i = int(args.indexOf(QStringLiteral("--runs"))); i > 0 && i + 1 < args.size())
        runs = args.at(i + 1).toInt();
    SetDialogHandler([](const DialogRequest &r) { return r.defaultResult; });
    build(rows);
    useBenchHome(rows);
    // The grid reads only what it shows, as an administrator sets it for a large database.
    QFile admin(docFolder(rows) + QStringLiteral("admin.ini"));
    if (admin.open(QIODevice::WriteOnly | QIODevice::Truncate))
        admin.write("[DataBase]\r\nLoadAllRecords=0\r\n");
    admin.close();

    RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    TFormMain window(dm);
    window.resize(1000, 700);
    window.show();
    // a first start shows the set-up assistant: cancelled as a user would
    SetDialogHandler([](const DialogRequest &r) {
        if (r.kind == DialogKind::Modal && r.dialog && r.caption == QLatin1String("Einrichtungsassistent")) {
            r.dialog->reject();
            return int(mrCancel);
        }
        return r.defaultResult;
    });
    window.FormShow();
    auto *name = qobject_cast<QLineEdit *>(window.Search().SearchControl(QStringLiteral("NAME")));
    if (!name)
        qFatal("the search panel has no name field");
    name->setText(QStringLiteral("Akte"));
    window.ExecuteAction(QStringLiteral("ActSearchExecute"));
    window.DokDBGrid()->setFocus();
    window.DokDBGrid()->SelectAll();
    const int selected = window.DokDBGrid()->GetSelectedCount();
    std::printf("%d documents, %d selected\n", rows, selected);

    QList<double> ours, qt, oursCpu, qtCpu;   // wall and CPU time of every thread, ms
    QStringList paths;
    for (int run = 0; run < runs; ++run) {
        QGuiApplication::clipboard()->clear();
        BenchStopwatch t;
        window.ExecuteAction(QStringLiteral("ActEditCopy"));
        const QByteArray list = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list"));
        const BenchLap ourLap = t.lap();
        ours << ourLap.wall;
        oursCpu << ourLap.processCpu;
        if (run == 0) {
            for (const QUrl &url : QGuiApplication::clipboard()->mimeData()->urls())
                paths << url.toLocalFile();
            std::printf("on the clipboard: %lld files, %lld bytes\n", qlonglong(paths.size()), qlonglong(list.size()));
        }

        QGuiApplication::clipboard()->clear();
        t.restart();
        auto *data = new QMimeData;
        QList<QUrl> urls;
        urls.reserve(paths.size());
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
        const QByteArray qtList = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list"));
        const BenchLap qtLap = t.lap();
        qt << qtLap.wall;
        qtCpu << qtLap.processCpu;
        if (run == 0 && qtList != list)
            std::printf("NOTE: the lists differ (%lld against %lld bytes)\n", qlonglong(list.size()), qlonglong(qtList.size()));
    }
    const double o = benchMedian(ours), q = benchMedian(qt);
    std::printf("medians of %d runs: copy command (file names read from the database, each file looked for, the list made) %.1f ms, "
                "QMimeData::setUrls (from the %lld paths already in memory, URLs made, the list written) %.1f ms: "
                "ratio %.2f, at most 1.5: %s; under 1 s: %s\n",
                runs, o, qlonglong(paths.size()), q, o / q, o <= 1.5 * q ? "yes" : "NO", o < 1000 ? "yes" : "NO");
    // On a busy machine the threads wait for a processor: the CPU time they
    // took tells what each side costs.
    std::printf("medians of the CPU time of all threads: copy command %.1f ms, QMimeData::setUrls %.1f ms\n",
                benchMedian(oursCpu), benchMedian(qtCpu));
    std::fflush(stdout);
    std::_Exit(0);
}
