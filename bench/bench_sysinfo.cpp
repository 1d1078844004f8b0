// "System-Informationen" on a document database of a million documents (a
// copy of the one bench_mainwindow builds): the main window started on it, then the
// command "&Information" to the first painted report, against a plain Qt
// dialog with a text box that shows the same report text. Also the time each
// node's report takes to build. Target: the first painted report under 200 ms.
//
//   bench_sysinfo             the database of bench_mainwindow (1,000,000 rows;
//                             run bench_mainwindow once first to build it)
//   bench_sysinfo --rows N    the database of bench_mainwindow --rows N
//   bench_sysinfo --runs N    N runs (5), then the medians
#include "bench/benchtime.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/sysinfo.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

QString benchHome(int rows) { return QDir::tempPath() + QStringLiteral("/quarvo_bench_mainwindow_%1/").arg(rows); }

// Stops the clock at the first paint of a text box that shows text.
class TFirstPaint : public QObject
{
public:
    TFirstPaint(QPlainTextEdit *memo, BenchStopwatch &watch) : m_memo(memo), m_watch(watch)
    {
        memo->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done && !m_memo->toPlainText().isEmpty()) {
            m_lap = m_watch.lap();
            m_done = true;
        }
        return false;
    }
    bool done() const { return m_done; }
    BenchLap lap() const { return m_lap; }

private:
    QPlainTextEdit *m_memo;
    BenchStopwatch &m_watch;
    bool m_done = false;
    BenchLap m_lap;
};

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
        runs = qMax(1, args.at(i + 1).toInt());
    const QString source = benchHome(rows);
    if (!QFile::exists(source + QStringLiteral("complete"))) {
        std::fprintf(stderr, "no database of %d documents in %s: run bench_mainwindow --rows %d first\n", rows, qPrintable(source), rows);
        return 1;
    }
    // A copy of its own, with the grid in the mode an administrator sets for
    // a large database (bench_mainwindow's default).
    const QString home = QDir::tempPath() + QStringLiteral("/quarvo_bench_sysinfo_%1/").arg(rows);
    if (!QFile::exists(home + QStringLiteral("complete"))) {
        QDir(home).removeRecursively();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, home}) != 0) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
            return 1;
        }
    }
    QFile admin(home + QStringLiteral("data/Quarvo/Dokumente/admin.ini"));
    if (admin.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        admin.write("[DataBase]\nLoadAllRecords=0\n");
        admin.close();
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("cache")));

    // The window on the database, as a user has it before the command. The
    // copy's first start would wait for the setup assistant: its dialogs
    // take their default answers.
    SetDialogHandler([](const DialogRequest &r) { return r.defaultResult; });
    RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    TFormMain window(dm);
    window.resize(1000, 700);
    window.show();
    window.FormShow();
    window.grab();
    while (window.Status().DocumentCountPending())
        QApplication::processEvents();
    std::printf("%d documents found in the window\n", window.Status().DocumentCount);

    QList<double> oursWall, oursCpu, qtWall, qtCpu;
    QString firstReport;
    for (int run = 0; run < runs; ++run) {
        {
            // Ours: the command shows the window modally; the clock stops at the
            // memo's first paint with the report, then the window is closed.
            BenchStopwatch watch;
            std::unique_ptr<TFirstPaint> probe;
            SetDialogHandler([&](const DialogRequest &r) {
                auto *info = dynamic_cast<TFormQvSysInfo *>(r.dialog);
                if (!info)
                    return r.defaultResult;
                probe = std::make_unique<TFirstPaint>(info->InfoMemo, watch);
                info->show();
                while (!probe->done())
                    QApplication::processEvents();
                firstReport = info->InfoMemo->toPlainText();
                info->close();
                return int(mrOk);
            });
            watch.restart();
            window.ExecuteAction(QStringLiteral("ActFileDbInfo"));
            oursWall << probe->lap().wall;
            oursCpu << probe->lap().cpu;
            SetDialogHandler({});
        }
        {
            // Qt: a dialog with a text box and the same text, to its first paint.
            BenchStopwatch watch;
            QDialog dialog(&window);
            auto *layout = new QVBoxLayout(&dialog);
            auto *memo = new QPlainTextEdit(&dialog);
            layout->addWidget(memo);
            TFirstPaint probe(memo, watch);
            memo->setPlainText(firstReport);
            dialog.resize(900, 600);
            dialog.show();
            while (!probe.done())
                QApplication::processEvents();
            qtWall << probe.lap().wall;
            qtCpu << probe.lap().cpu;
        }
    }
    std::printf("first painted report, median of %d: ours %.1f ms (CPU %.1f) | Qt dialog with the same text %.1f ms (CPU %.1f)\n",
                runs, benchMedian(oursWall), benchMedian(oursCpu), benchMedian(qtWall), benchMedian(qtCpu));
    std::printf("target under 200 ms: %s\n", benchMedian(oursWall) < 200 ? "yes" : "NO");

    // Each node's report on its own.
    const char *nodes[] = {"Allgemein", "Datenbanken", "Archiv", "Volltextindex", "Aufzählungen", "Dokumenttypen",
                           "Auswahllisten", "Überwachen", "BDE", "System", "ENTWICKLER"};
    for (int index = 0; index < 11; ++index) {
        BenchStopwatch watch;
        const int lines = int(BuildSysInfoReport(dm, index, {}).size());
        const BenchLap lap = watch.lap();
        std::printf("  report %-14s %7.1f ms (CPU %7.1f), %d lines\n", nodes[index], lap.wall, lap.cpu, lines);
    }
    std::fflush(stdout);
    std::_Exit(0);
}
