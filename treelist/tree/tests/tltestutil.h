#pragma once
// Shared helpers of the tree-list tests: building small trees by name and
// reading the display order back as text.
#include "treelist/tree/tlcontrol.h"

#include <QApplication>
#include <algorithm>
#include <QColor>
#include <QImage>
#include <QStringList>

// A node with its text in column 0.
inline TuxTreeListNode *addNamed(TCustomuxTreeList &tree, TuxTreeListNode *parent, const QString &name)
{
    TuxTreeListNode *node = parent ? parent->AddChild() : tree.Add();
    node->SetString(0, name);
    return node;
}

// The display order as "a b c", read through the display index lookups.
inline QString displayOrder(TCustomuxTreeList &tree)
{
    QStringList names;
    for (int i = 0, n = tree.GetAbsoluteCount(); i < n; ++i)
        names << tree.GetAbsoluteNode(i)->GetString(0);
    return names.join(QLatin1Char(' '));
}

// Names of a sibling list in order.
inline QString namesOf(const TuxTreeListNodeList &list)
{
    QStringList names;
    for (TuxTreeListNode *n : list)
        names << n->GetString(0);
    return names.join(QLatin1Char(' '));
}

// Tree: a (a1 (a11), a2), b (b1), c — everything collapsed.
struct SmallTree
{
    TCustomuxTreeListControl tree;
    TuxTreeListNode *a, *a1, *a11, *a2, *b, *b1, *c;

    SmallTree()
    {
        tree.BeginUpdate();
        a = addNamed(tree, nullptr, QStringLiteral("a"));
        a1 = addNamed(tree, a, QStringLiteral("a1"));
        a11 = addNamed(tree, a1, QStringLiteral("a11"));
        a2 = addNamed(tree, a, QStringLiteral("a2"));
        b = addNamed(tree, nullptr, QStringLiteral("b"));
        b1 = addNamed(tree, b, QStringLiteral("b1"));
        c = addNamed(tree, nullptr, QStringLiteral("c"));
        tree.EndUpdate();
    }
};

// Shows a control as an active window and gives it the keyboard focus.
inline void showFocused(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(w.window());
    w.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

// Number of pixels in a rectangle that have the given colour.
inline int countColour(const QImage &image, const TRect &r, QColor colour)
{
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
            n += QColor(image.pixel(x, y)) == colour;
    return n;
}

// Pixels that are clearly darker than the background: text and lines.
inline int countInk(const QImage &image, const TRect &r)
{
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
            n += qGray(image.pixel(x, y)) < 100;
    return n;
}
