// Benchmark: what a user does with a large tree list, in our stand-alone tree
// list and in QStandardItemModel + QTreeView on the same 1,000,000 nodes
// (1,000 roots x 1,000 children, 3 columns, all expanded), in one run:
//   - painting one screen after building and expanding,
//   - scrolling 1,000 pages down with a repaint each (median and 95th percentile),
//   - moving the focus to the last node,
//   - 1,000 inserts and deletes of a child in the middle of the shown tree,
//   - saving and loading the nodes (our node file against QDataStream with the same texts).
// Every figure is wall time beside the CPU time of this thread (the machine
// may be busy with other work); the targets are checked on both.
//
//   bench_treelist_use [roots] [children]
#include "bench/benchtime.h"
#include "treelist/tree/tltreelist.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    BenchLap paint, scrollMedian, scrollP95, focus, insertDelete, save, load;
};

// The time since the last lap; the stopwatch starts the next one.
BenchLap ms(BenchStopwatch &t)
{
    const BenchLap v = t.lap();
    t.restart();
    return v;
}

// Median and 95th percentile of the frames, wall and CPU time each on its own.
void percentiles(const std::vector<BenchLap> &frames, BenchLap &median, BenchLap &p95)
{
    std::vector<double> wall, cpu;
    for (const BenchLap &f : frames) {
        wall.push_back(f.wall);
        cpu.push_back(f.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const size_t m = frames.size() / 2, p = std::min(frames.size() - 1, frames.size() * 95 / 100);
    median = BenchLap{wall[m], cpu[m]};
    p95 = BenchLap{wall[p], cpu[p]};
}

QString text(int column, int r, int i)
{
    switch (column) {
    case 0: return i < 0 ? QStringLiteral("Ordner %1").arg(r) : QStringLiteral("Akte %1").arg(i);
    case 1: return QString::number(i < 0 ? r : i);
    default: return QStringLiteral("Bemerkung");
    }
}

Figures runOurs(int roots, int children)
{
    Figures f;
    TuxTreeList tree;
    tree.resize(800, 600);
    tree.BeginUpdate();
    for (int c = 0; c < 3; ++c)
        tree.CreateColumn()->SetCaption(QStringLiteral("Spalte %1").arg(c));
    for (int r = 0; r < roots; ++r) {
        TuxTreeListNode *root = tree.Add();
        for (int c = 0; c < 3; ++c)
            root->SetString(c, text(c, r, -1));
        for (int i = 0; i < children; ++i) {
            TuxTreeListNode *child = root->AddChild();
            for (int c = 0; c < 3; ++c)
                child->SetString(c, text(c, r, i));
        }
    }
    tree.EndUpdate();
    tree.FullExpand();
    QImage image(tree.size(), QImage::Format_RGB32);
    BenchStopwatch t;
    tree.render(&image);
    f.paint = ms(t);

    std::vector<BenchLap> frames;
    const int page = std::max(tree.FullVisibleRowCount(), 1);
    for (int i = 1; i <= 1000; ++i) {
        tree.SetTopIndex(i * page);
        tree.render(&image);
        frames.push_back(ms(t));
    }
    percentiles(frames, f.scrollMedian, f.scrollP95);

    // The focus move after a collapse and a new expand of one root.
    TuxTreeListNode *middle = tree.GetItem(roots / 2);
    middle->Collapse(false);
    middle->Expand(false);
    t.restart();
    tree.SetFocusedAbsoluteIndex(tree.GetAbsoluteCount() - 1);
    f.focus = ms(t);

    for (int i = 0; i < 1000; ++i) {
        TuxTreeListNode *n = middle->AddChild();
        n->SetString(0, QStringLiteral("neu"));
        delete n;
    }
    f.insertDelete = ms(t);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    tree.SaveToStream(buffer);
    f.save = ms(t);
    buffer.seek(0);
    tree.LoadFromStream(buffer);
    f.load = ms(t);
    if (tree.GetCount() != roots || tree.GetFirstNode()->GetCount() != children)
        std::fprintf(stderr, "tree list: wrong tree after loading\n");
    return f;
}

Figures runQt(int roots, int children)
{
    Figures f;
    auto *model = new QStandardItemModel(0, 3);
    for (int r = 0; r < roots; ++r) {
        QList<QStandardItem *> row;
        for (int c = 0; c < 3; ++c)
            row << new QStandardItem(text(c, r, -1));
        for (int i = 0; i < children; ++i) {
            QList<QStandardItem *> child;
            for (int c = 0; c < 3; ++c)
                child << new QStandardItem(text(c, r, i));
            row[0]->appendRow(child);
        }
        model->appendRow(row);
    }
    QTreeView view;
    view.resize(800, 600);
    view.setModel(model);
    view.expandAll();
    QImage image(view.size(), QImage::Format_RGB32);
    BenchStopwatch t;
    view.render(&image);
    f.paint = ms(t);

    std::vector<BenchLap> frames;
    QScrollBar *bar = view.verticalScrollBar();
    for (int i = 1; i <= 1000; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        view.render(&image);
        frames.push_back(ms(t));
    }
    percentiles(frames, f.scrollMedian, f.scrollP95);

    const QModelIndex middle = model->index(roots / 2, 0);
    view.collapse(middle);
    view.expand(middle);
    t.restart();
    const QModelIndex last = model->index(children - 1, 0, model->index(roots - 1, 0));
    view.setCurrentIndex(last);
    view.scrollTo(last);
    QCoreApplication::processEvents();
    f.focus = ms(t);

    QStandardItem *parent = model->itemFromIndex(middle);
    for (int i = 0; i < 1000; ++i) {
        parent->appendRow(new QStandardItem(QStringLiteral("neu")));
        parent->removeRow(parent->rowCount() - 1);
    }
    QCoreApplication::processEvents();
    f.insertDelete = ms(t);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QDataStream out(&buffer);
        out << qint32(roots);
        for (int r = 0; r < roots; ++r) {
            QStandardItem *root = model->item(r, 0);
            for (int c = 0; c < 3; ++c)
                out << model->item(r, c)->text();
            out << qint32(root->rowCount());
            for (int i = 0; i < root->rowCount(); ++i)
                for (int c = 0; c < 3; ++c)
                    out << root->child(i, c)->text();
        }
    }
    f.save = ms(t);
    buffer.seek(0);
    {
        QDataStream in(&buffer);
        qint32 count = 0;
        in >> count;
        std::vector<QString> texts;
        texts.reserve(size_t(count) * size_t(children + 1) * 3);
        for (int r = 0; r < count; ++r) {
            QString s;
            for (int c = 0; c < 3; ++c) {
                in >> s;
                texts.push_back(s);
            }
            qint32 n = 0;
            in >> n;
            for (int i = 0; i < n * 3; ++i) {
                in >> s;
                texts.push_back(s);
            }
        }
        if (texts.size() != size_t(roots) * size_t(children + 1) * 3)
            std::fprintf(stderr, "Qt: wrong text count\n");
    }
    f.load = ms(t);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int roots = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int children = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::printf("Tree of %d roots x %d children = %d nodes, 3 columns, all expanded\n", roots, children,
                roots + roots * children);
    // The process's first text painting loads fonts and styles; whichever side
    // painted first would pay it. Both controls paint a small tree once before
    // anything is measured.
    {
        QImage warm(200, 100, QImage::Format_RGB32);
        TuxTreeList small;
        small.resize(200, 100);
        small.CreateColumn()->SetCaption(QStringLiteral("Spalte"));
        small.Add()->SetString(0, QStringLiteral("Text"));
        small.render(&warm);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Text")));
        QTreeView view;
        view.resize(200, 100);
        view.setModel(&model);
        view.render(&warm);
    }
    const Figures ours = runOurs(roots, children);
    const Figures qt = runQt(roots, children);
    std::printf("%-34s %21s %21s\n", "", "tree list", "Qt");
    std::printf("%-34s %10s %10s %10s %10s  %s\n", "", "wall ms", "CPU ms", "wall ms", "CPU ms", "target");
    // limit: the tree list's figure may be at most factor times Qt's (or below
    // an absolute bound when absolute > 0); met when wall and CPU time both hold.
    auto row = [](const char *name, BenchLap a, BenchLap b, double factor, double absolute = 0) {
        const bool met = absolute > 0 ? a.wall < absolute && a.cpu < absolute
                                      : a.wall <= factor * b.wall && a.cpu <= factor * b.cpu;
        std::printf("%-34s %10.3f %10.3f %10.3f %10.3f  %s\n", name, a.wall, a.cpu, b.wall, b.cpu,
                    met ? "met" : "missed");
    };
    row("paint one screen", ours.paint, qt.paint, 1);
    row("scroll a page, median", ours.scrollMedian, qt.scrollMedian, 1);
    row("scroll a page, 95th pct (<16 ms)", ours.scrollP95, qt.scrollP95, 1, 16);
    row("focus the last node after expand", ours.focus, qt.focus, 1);
    row("1,000 inserts and deletes", ours.insertDelete, qt.insertDelete, 1);
    row("save (<= 1.5 x QDataStream)", ours.save, qt.save, 1.5);
    row("load (<= 1.5 x QDataStream)", ours.load, qt.load, 1.5);
    return 0;
}
