// Benchmark: a tree of 1,000,000 nodes in 3 columns (1,000 roots x 1,000
// children) is built, fully expanded, focused on its last node and fully
// collapsed, once in our tree list and once in QStandardItemModel + QTreeView.
// Each side runs in a child process of its own (this program started again
// with --side), so that the peak memory of one does not hide the other's.
//
//   bench_treelist [roots] [children]
#include "treelist/tree/tlcontrol.h"

#include <QApplication>
#include <QElapsedTimer>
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

struct Timings
{
    double build = 0, expand = 0, focus = 0, collapse = 0;
    long baseKb = 0, peakKb = 0;
};

void report(const char *side, const Timings &t)
{
    std::printf("%s %.1f %.1f %.1f %.1f %ld %ld\n", side, t.build, t.expand, t.focus, t.collapse, t.baseKb, t.peakKb);
    std::fflush(stdout);
}

double lap(QElapsedTimer &timer)
{
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

int runOurs(int roots, int children)
{
    Timings t;
    t.baseKb = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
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
    t.build = lap(timer);
    tree->FullExpand();
    t.expand = lap(timer);
    const int count = tree->GetAbsoluteCount();
    tree->SetFocusedAbsoluteIndex(count - 1);
    t.focus = lap(timer);
    if (count != roots + roots * children || tree->FocusedNode() != tree->GetLastNode()) {
        std::fprintf(stderr, "tree list: wrong row count %d or focus\n", count);
        return 1;
    }
    tree->FullCollapse();
    t.collapse = lap(timer);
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
    QElapsedTimer timer;
    timer.start();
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
    t.build = lap(timer);
    view->expandAll();
    view->scrollToBottom();   // makes the view lay out its rows, as the tree list does
    t.expand = lap(timer);
    const QModelIndex lastRoot = model->index(roots - 1, 0);
    const QModelIndex last = model->index(children - 1, 0, lastRoot);
    view->setCurrentIndex(last);
    view->scrollTo(last);
    t.focus = lap(timer);
    if (view->currentIndex() != last) {
        std::fprintf(stderr, "Qt: wrong focus\n");
        return 1;
    }
    view->collapseAll();
    view->scrollToTop();
    t.collapse = lap(timer);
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
    return fields.size() == 7;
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
    std::printf("%-28s %10s %10s %10s %10s %10s %12s\n", "", "build ms", "expand ms", "focus ms", "collapse ms",
                "total ms", "peak MiB");
    double totals[2] = {0, 0};
    long peaks[2] = {0, 0};
    const char *names[2] = {"TCustomuxTreeListControl", "QStandardItemModel+QTreeView"};
    const char *sides[2] = {"ours", "qt"};
    for (int s = 0; s < 2; ++s) {
        QList<QByteArray> f;
        if (!runSide(app.applicationFilePath(), QString::fromLatin1(sides[s]), roots, children, f)) {
            std::fprintf(stderr, "%s failed\n", names[s]);
            return 1;
        }
        const double b = f[1].toDouble(), e = f[2].toDouble(), fo = f[3].toDouble(), c = f[4].toDouble();
        totals[s] = b + e + fo + c;
        peaks[s] = f[6].toLong() - f[5].toLong();
        std::printf("%-28s %10.1f %10.1f %10.1f %10.1f %10.1f %12.1f\n", names[s], b, e, fo, c, totals[s],
                    double(peaks[s]) / 1024.0);
    }
    std::printf("time ratio (Qt / ours): %.2f, memory ratio (Qt / ours): %.2f\n", totals[1] / totals[0],
                double(peaks[1]) / double(peaks[0]));
    return 0;
}
