// Benchmark: what a user does with a large tree list, in our stand-alone tree
// list and in QStandardItemModel + QTreeView on the same 1,000,000 nodes
// (1,000 roots x 1,000 children, 3 columns, all expanded), in one run:
//   - painting one screen after building and expanding,
//   - scrolling 1,000 pages down with a repaint each (median and 95th percentile),
//   - moving the focus to the last node,
//   - 1,000 inserts and deletes of a child in the middle of the shown tree,
//   - saving and loading the nodes (our node file against QDataStream with the same texts).
//
//   bench_treelist_use [roots] [children]
#include "treelist/tree/tltreelist.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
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
    double paint = 0, scrollMedian = 0, scrollP95 = 0, focus = 0, insertDelete = 0, save = 0, load = 0;
};

double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

void percentiles(std::vector<double> frames, double &median, double &p95)
{
    std::sort(frames.begin(), frames.end());
    median = frames[frames.size() / 2];
    p95 = frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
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
    QElapsedTimer t;
    t.start();
    tree.render(&image);
    f.paint = ms(t);

    std::vector<double> frames;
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
    QElapsedTimer t;
    t.start();
    view.render(&image);
    f.paint = ms(t);

    std::vector<double> frames;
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
    std::printf("%-34s %12s %12s\n", "", "tree list", "Qt");
    auto row = [](const char *name, double a, double b) { std::printf("%-34s %12.3f %12.3f\n", name, a, b); };
    row("paint one screen ms", ours.paint, qt.paint);
    row("scroll a page, median ms", ours.scrollMedian, qt.scrollMedian);
    row("scroll a page, 95th percentile ms", ours.scrollP95, qt.scrollP95);
    row("focus the last node ms", ours.focus, qt.focus);
    row("1,000 inserts and deletes ms", ours.insertDelete, qt.insertDelete);
    row("save ms", ours.save, qt.save);
    row("load ms", ours.load, qt.load);
    return 0;
}
