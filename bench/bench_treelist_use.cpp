// Benchmark: what a user does with a large tree list, in our stand-alone tree
// list and in QStandardItemModel + QTreeView on the same 1,000,000 nodes
// (1,000 roots x 1,000 children, 3 columns, all expanded), in one run:
//   - painting one screen after building and expanding,
//   - scrolling 1,000 pages down with a repaint each (median and 95th percentile),
//   - moving the focus to the last node,
//   - 1,000 inserts and deletes of a child in the middle of the shown tree,
//   - saving and loading the nodes (our node file against QDataStream with the
//     same texts, little-endian as ours, loaded into a new QStandardItemModel
//     as ours loads into a new tree list), each into a buffer whose memory is
//     in place (see placedRoom), the sides taking turns, medians of the rounds.
// Every figure is wall time beside the CPU time of this thread (the machine
// may be busy with other work); the targets are checked on both.
//
//   bench_treelist_use [roots] [children] [--file] [--rounds N]
//     --file      only saving and loading (the view steps are left out)
//     --rounds N  saves and loads N times on each side (default 3), medians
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
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Figures
{
    BenchLap paint, scrollMedian, scrollP95, focus, insertDelete, save, load;
};

struct Options
{
    int roots = 1000, children = 1000, rounds = 3;
    bool fileOnly = false;
};

// The median of the rounds, wall and CPU time each on its own.
BenchLap medianLap(const std::vector<BenchLap> &laps)
{
    QList<double> wall, cpu;
    for (const BenchLap &l : laps) {
        wall << l.wall;
        cpu << l.cpu;
    }
    return BenchLap{benchMedian(wall), benchMedian(cpu)};
}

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

void buildOurs(TuxTreeList &tree, int roots, int children)
{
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
}

// Memory for a buffer of that many bytes, already touched: the first touch of
// fresh pages costs the same per byte for either side and, on a virtual
// machine, more than the writing itself; which side gets pages the other gave
// back would decide the figures. Both sides write into such a buffer.
QByteArray placedRoom(qsizetype bytes)
{
    QByteArray room;
    room.resize(bytes);
    std::memset(room.data(), 0, size_t(bytes));
    room.resize(0);   // keeps its memory
    return room;
}

constexpr qsizetype kRoom = 96 * 1024 * 1024;

// One round: the tree saved to a buffer and loaded into a new tree.
void ourFileRound(TuxTreeList &tree, const Options &o, std::vector<BenchLap> &saves, std::vector<BenchLap> &loads)
{
    QByteArray room = placedRoom(kRoom);
    QBuffer buffer(&room);
    buffer.open(QIODevice::ReadWrite);
    TuxTreeList loaded;
    BenchStopwatch t;
    tree.SaveToStream(buffer);
    saves.push_back(ms(t));
    buffer.seek(0);
    loaded.LoadFromStream(buffer);
    loads.push_back(ms(t));
    if (loaded.GetCount() != o.roots || loaded.GetFirstNode()->GetCount() != o.children)
        std::fprintf(stderr, "tree list: wrong tree after loading\n");
}

void ourViewSteps(TuxTreeList &tree, int roots, Figures &f)
{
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
}

QStandardItemModel *buildQt(int roots, int children)
{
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
    return model;
}

// One round: the same texts written with QDataStream, little-endian as our
// file, and read back into a new model of the same tree.
void qtFileRound(QStandardItemModel *model, const Options &o, std::vector<BenchLap> &saves,
                 std::vector<BenchLap> &loads)
{
    const int roots = o.roots, children = o.children;
    QByteArray room = placedRoom(kRoom);
    QBuffer buffer(&room);
    buffer.open(QIODevice::ReadWrite);
    BenchStopwatch t;
    {
        QDataStream out(&buffer);
        out.setByteOrder(QDataStream::LittleEndian);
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
    saves.push_back(ms(t));
    buffer.seek(0);
    std::unique_ptr<QStandardItemModel> loaded;
    {
        QDataStream in(&buffer);
        in.setByteOrder(QDataStream::LittleEndian);
        loaded = std::make_unique<QStandardItemModel>(0, 3);
        qint32 count = 0;
        in >> count;
        QString s;
        for (int r = 0; r < count; ++r) {
            QList<QStandardItem *> row;
            for (int c = 0; c < 3; ++c) {
                in >> s;
                row << new QStandardItem(s);
            }
            qint32 n = 0;
            in >> n;
            for (int i = 0; i < n; ++i) {
                QList<QStandardItem *> child;
                for (int c = 0; c < 3; ++c) {
                    in >> s;
                    child << new QStandardItem(s);
                }
                row[0]->appendRow(child);
            }
            loaded->appendRow(row);
        }
    }
    loads.push_back(ms(t));
    if (loaded->rowCount() != roots || loaded->item(0)->rowCount() != children)
        std::fprintf(stderr, "Qt: wrong tree after loading\n");
}

void qtViewSteps(QStandardItemModel *model, int roots, int children, Figures &f)
{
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
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--file")
            o.fileOnly = true;
        else if (a == "--rounds" && i + 1 < argc)
            o.rounds = std::max(1, std::atoi(argv[++i]));
        else
            sizes << std::atoi(argv[i]);
    }
    o.roots = sizes.value(0, 1000);
    o.children = sizes.value(1, 1000);
    const int roots = o.roots, children = o.children;
    std::printf("Tree of %d roots x %d children = %d nodes, 3 columns, all expanded; saving and loading: medians of "
                "%d rounds\n", roots, children, roots + roots * children, o.rounds);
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
    Figures ours, qt;
    TuxTreeList tree;
    buildOurs(tree, roots, children);
    if (!o.fileOnly)
        ourViewSteps(tree, roots, ours);
    std::unique_ptr<QStandardItemModel> model(buildQt(roots, children));
    if (!o.fileOnly)
        qtViewSteps(model.get(), roots, children, qt);
    // Saving and loading, the two sides taking turns (a machine busy with
    // other work then slows both alike).
    std::vector<BenchLap> ourSaves, ourLoads, qtSaves, qtLoads;
    for (int round = 0; round < o.rounds; ++round) {
        ourFileRound(tree, o, ourSaves, ourLoads);
        qtFileRound(model.get(), o, qtSaves, qtLoads);
    }
    ours.save = medianLap(ourSaves);
    ours.load = medianLap(ourLoads);
    qt.save = medianLap(qtSaves);
    qt.load = medianLap(qtLoads);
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
    if (!o.fileOnly) {
        row("paint one screen", ours.paint, qt.paint, 1);
        row("scroll a page, median", ours.scrollMedian, qt.scrollMedian, 1);
        row("scroll a page, 95th pct (<16 ms)", ours.scrollP95, qt.scrollP95, 1, 16);
        row("focus the last node after expand", ours.focus, qt.focus, 1);
        row("1,000 inserts and deletes", ours.insertDelete, qt.insertDelete, 1);
    }
    row("save (<= 1.2 x QDataStream)", ours.save, qt.save, 1.2);
    row("load (<= 1.5 x QDataStream)", ours.load, qt.load, 1.5);
    return 0;
}
