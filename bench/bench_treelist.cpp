// Benchmark: a tree of 1,000,000 nodes in 3 columns (1,000 roots x 1,000
// children) is built, fully expanded, focused on its last node and fully
// collapsed, once in our tree list and once in QStandardItemModel + QTreeView.
// Each side runs in a child process of its own (this program started again
// with --side), so that the peak memory of one does not hide the other's.
// Every step is timed in wall time and in the CPU time of the side's thread.
//
//   bench_treelist [roots] [children]
#include "bench/benchtime.h"
#include "treelist/tree/tlcontrol.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>

namespace {

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

constexpr int kSteps = 4;   // build, expand, focus, collapse

struct Timings
{
    BenchLap steps[kSteps];
    long baseKb = 0, peakKb = 0;
};

// One line: the side, wall and CPU time of each step, the memory before and at the peak.
void report(const char *side, const Timings &t)
{
    std::printf("%s", side);
    for (const BenchLap &s : t.steps)
        std::printf(" %.1f %.1f", s.wall, s.cpu);
    std::printf(" %ld %ld\n", t.baseKb, t.peakKb);
    std::fflush(stdout);
}

BenchLap lap(BenchStopwatch &timer)
{
    QCoreApplication::processEvents();
    const BenchLap l = timer.lap();
    timer.restart();
    return l;
}

int runOurs(int roots, int children)
{
    Timings t;
    t.baseKb = statusKb("VmRSS");
    BenchStopwatch timer;
    auto *tree = new TCustomuxTreeListControl();
    tree->resize(800, 600);
    tree->BeginUpdate();
    for (int c = 0; c < 3; ++c)
        tree->CreateColumn();
    for (int r = 0; r < roots; ++r) {
        TuxTreeListNode *root = tree->Add();
        root->SetString(0, QStringLiteral("Root %1").arg(r));
        root->SetString(1, QString::number(r));
        root->SetString(2, QStringLiteral("x"));
        for (int i = 0; i < children; ++i) {
            TuxTreeListNode *child = root->AddChild();
            child->SetString(0, QStringLiteral("Node %1").arg(i));
            child->SetString(1, QString::number(i));
            child->SetString(2, QStringLiteral("y"));
        }
    }
    tree->EndUpdate();
    t.steps[0] = lap(timer);
    tree->FullExpand();
    t.steps[1] = lap(timer);
    const int count = tree->GetAbsoluteCount();
    tree->SetFocusedAbsoluteIndex(count - 1);
    t.steps[2] = lap(timer);
    if (count != roots + roots * children || tree->FocusedNode() != tree->GetLastNode()) {
        std::fprintf(stderr, "tree list: wrong row count %d or focus\n", count);
        return 1;
    }
    tree->FullCollapse();
    t.steps[3] = lap(timer);
    if (tree->GetAbsoluteCount() != roots) {
        std::fprintf(stderr, "tree list: collapse left %d rows\n", tree->GetAbsoluteCount());
        return 1;
    }
    t.peakKb = statusKb("VmHWM");
    report("ours", t);
    std::_Exit(0);   // freeing a million nodes is not part of the measured work
}

int runQt(int roots, int children)
{
    Timings t;
    t.baseKb = statusKb("VmRSS");
    BenchStopwatch timer;
    auto *model = new QStandardItemModel(0, 3);
    for (int r = 0; r < roots; ++r) {
        QList<QStandardItem *> row{new QStandardItem(QStringLiteral("Root %1").arg(r)),
                                   new QStandardItem(QString::number(r)), new QStandardItem(QStringLiteral("x"))};
        for (int i = 0; i < children; ++i)
            row[0]->appendRow({new QStandardItem(QStringLiteral("Node %1").arg(i)),
                               new QStandardItem(QString::number(i)), new QStandardItem(QStringLiteral("y"))});
        model->appendRow(row);
    }
    auto *view = new QTreeView();
    view->resize(800, 600);
    view->setModel(model);
    t.steps[0] = lap(timer);
    view->expandAll();
    view->scrollToBottom();   // makes the view lay out its rows, as the tree list does
    t.steps[1] = lap(timer);
    const QModelIndex lastRoot = model->index(roots - 1, 0);
    const QModelIndex last = model->index(children - 1, 0, lastRoot);
    view->setCurrentIndex(last);
    view->scrollTo(last);
    t.steps[2] = lap(timer);
    if (view->currentIndex() != last) {
        std::fprintf(stderr, "Qt: wrong focus\n");
        return 1;
    }
    view->collapseAll();
    view->scrollToTop();
    t.steps[3] = lap(timer);
    t.peakKb = statusKb("VmHWM");
    report("qt", t);
    std::_Exit(0);
}

bool runSide(const QString &program, const QString &side, int roots, int children, QList<QByteArray> &fields)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {QStringLiteral("--side"), side, QString::number(roots), QString::number(children)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    fields = p.readAllStandardOutput().trimmed().split(' ');
    return fields.size() == 1 + 2 * kSteps + 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--side")) {
        const int roots = args[3].toInt(), children = args[4].toInt();
        return args[2] == QLatin1String("ours") ? runOurs(roots, children) : runQt(roots, children);
    }
    const int roots = args.size() > 1 ? args[1].toInt() : 1000;
    const int children = args.size() > 2 ? args[2].toInt() : 1000;
    std::printf("Tree of %d roots x %d children = %d nodes, 3 columns\n", roots, children, roots + roots * children);
    std::printf("%-28s %17s %17s %17s %17s %17s %10s\n", "", "build ms", "expand ms", "focus ms", "collapse ms",
                "total ms", "peak MiB");
    std::printf("%-28s", "");
    for (int i = 0; i <= kSteps; ++i)
        std::printf(" %8s %8s", "wall", "CPU");
    std::printf("\n");
    BenchLap totals[2];
    BenchLap steps[2][kSteps];
    long peaks[2] = {0, 0};
    const char *names[2] = {"TCustomuxTreeListControl", "QStandardItemModel+QTreeView"};
    const char *sides[2] = {"ours", "qt"};
    for (int s = 0; s < 2; ++s) {
        QList<QByteArray> f;
        if (!runSide(app.applicationFilePath(), QString::fromLatin1(sides[s]), roots, children, f)) {
            std::fprintf(stderr, "%s failed\n", names[s]);
            return 1;
        }
        std::printf("%-28s", names[s]);
        for (int i = 0; i < kSteps; ++i) {
            steps[s][i] = BenchLap{f[1 + 2 * i].toDouble(), f[2 + 2 * i].toDouble()};
            totals[s].wall += steps[s][i].wall;
            totals[s].cpu += steps[s][i].cpu;
            std::printf(" %8.1f %8.1f", steps[s][i].wall, steps[s][i].cpu);
        }
        peaks[s] = f[2 * kSteps + 2].toLong() - f[2 * kSteps + 1].toLong();
        std::printf(" %8.1f %8.1f %10.1f\n", totals[s].wall, totals[s].cpu, double(peaks[s]) / 1024.0);
    }
    std::printf("focus after the expand: %s (wall %.1f against %.1f ms, CPU %.1f against %.1f ms)\n",
                steps[0][2].wall <= steps[1][2].wall && steps[0][2].cpu <= steps[1][2].cpu ? "met" : "missed",
                steps[0][2].wall, steps[1][2].wall, steps[0][2].cpu, steps[1][2].cpu);
    std::printf("time ratio (Qt / ours): wall %.2f, CPU %.2f; memory ratio (Qt / ours): %.2f\n",
                totals[1].wall / totals[0].wall, totals[1].cpu / totals[0].cpu, double(peaks[1]) / double(peaks[0]));
    return 0;
}
