#include "bars/bartreewidget.h"

#include <QHeaderView>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

namespace {

// The hidden column that holds each node's place among its siblings while
// the model orders them (the model keeps selection, expansion and the
// persistent indexes of the combo through its own sort).
constexpr int RankColumn = 1;

int compareData(const QTreeWidgetItem *a, const QTreeWidgetItem *b)
{
    const QVariant va = a->data(0, NodeDataRole), vb = b->data(0, NodeDataRole);
    if (!va.isValid() || !vb.isValid())
        return int(va.isValid()) - int(vb.isValid());
    const QPartialOrdering order = QVariant::compare(va, vb);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return va.toString().compare(vb.toString());
}

// Lines of single dots on every other pixel, in step across rows and levels.
void dottedHorizontal(QPainter *p, int x1, int x2, int y)
{
    for (int x = x1; x <= x2; ++x)
        if (((x + y) & 1) == 0)
            p->drawPoint(x, y);
}

void dottedVertical(QPainter *p, int x, int y1, int y2)
{
    for (int y = y1; y <= y2; ++y)
        if (((x + y) & 1) == 0)
            p->drawPoint(x, y);
}

bool isLastSibling(const QTreeWidget *tree, const QTreeWidgetItem *node)
{
    const QTreeWidgetItem *parent = node->parent();
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    const int index = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem *>(node))
                             : tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(node));
    return index == count - 1;
}

} // namespace

TuxBarTreeWidget::TuxBarTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setColumnHidden(RankColumn, true);
    setHeaderHidden(true);
    // The model's sort compares the column of the header's sort indicator.
    header()->setSortIndicator(RankColumn, Qt::AscendingOrder);
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (m_sorting || m_sortType == stNone)
            return;
        QTreeWidgetItem *p = parent.isValid() ? itemFromIndex(parent) : invisibleRootItem();
        for (int i = first; i <= last && i < p->childCount(); ++i)
            sortSubtree(p->child(i));
        sortChildrenOf(p);
    });
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                if (m_sorting || m_sortType == stNone || from.column() > 0 || to.parent() != from.parent())
                    return;
                const bool text = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole);
                const bool data = roles.isEmpty() || roles.contains(NodeDataRole);
                if ((text && (m_sortType == stText || m_sortType == stBoth)) ||
                    (data && (m_sortType == stData || m_sortType == stBoth))) {
                    QTreeWidgetItem *p = from.parent().isValid() ? itemFromIndex(from.parent()) : invisibleRootItem();
                    sortChildrenOf(p);
                }
            });
}

void TuxBarTreeWidget::SetShowLines(bool value)
{
    m_showLines = value;
    viewport()->update();
}

void TuxBarTreeWidget::SetShowButtons(bool value)
{
    m_showButtons = value;
    viewport()->update();
}

void TuxBarTreeWidget::SetSortType(TSortType value)
{
    m_sortType = value;
    SortAll();
}

void TuxBarTreeWidget::SortAll()
{
    if (m_sortType != stNone)
        sortSubtree(invisibleRootItem());
}

int TuxBarTreeWidget::compareNodes(QTreeWidgetItem *a, QTreeWidgetItem *b) const
{
    int result = 0;
    if (Compare && Compare(a, b, result))
        return result;
    if (m_sortType == stData)
        return compareData(a, b);
    int c = a->text(0).compare(b->text(0), Qt::CaseInsensitive);
    if (c == 0)
        c = a->text(0).compare(b->text(0));
    if (c == 0 && m_sortType == stBoth)
        c = compareData(a, b);
    return c;
}

void TuxBarTreeWidget::sortSubtree(QTreeWidgetItem *node)
{
    sortChildrenOf(node);
    for (int i = 0; i < node->childCount(); ++i)
        sortSubtree(node->child(i));
}

void TuxBarTreeWidget::sortChildrenOf(QTreeWidgetItem *parent)
{
    const int n = parent->childCount();
    if (n < 2 || m_sortType == stNone)
        return;
    std::vector<QTreeWidgetItem *> order;
    order.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        order.push_back(parent->child(i));
    std::stable_sort(order.begin(), order.end(),
                     [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { return compareNodes(a, b) < 0; });
    bool inOrder = true;
    for (int i = 0; i < n && inOrder; ++i)
        inOrder = order[std::size_t(i)] == parent->child(i);
    if (inOrder)
        return;
    QScopedValueRollback<bool> sorting(m_sorting, true);
    const QSignalBlocker quiet(this);   // the ranks are no change of the nodes
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)]->setData(RankColumn, Qt::DisplayRole, i);
    parent->sortChildren(RankColumn, Qt::AscendingOrder);
}

void TuxBarTreeWidget::drawBranches(QPainter *p, const QRect &rect, const QModelIndex &index) const
{
    const int indent = indentation();
    QTreeWidgetItem *node = itemFromIndex(index);
    if (!node || indent <= 0 || rect.width() < indent)
        return;
    p->save();
    p->fillRect(rect, palette().base());
    p->setPen(QColor::fromRgb(LineColor));
    // The node's own level is the rightmost step of the branch area.
    const int left = rect.right() + 1 - indent;
    const int cx = left + indent / 2, cy = rect.top() + rect.height() / 2;
    const bool hasButton =
        m_showButtons && (node->childCount() > 0 || node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
    if (m_showLines) {
        const bool firstRoot = !node->parent() && indexOfTopLevelItem(node) == 0;
        dottedHorizontal(p, cx, rect.right(), cy);
        dottedVertical(p, cx, firstRoot ? cy : rect.top(), isLastSibling(this, node) ? cy : rect.bottom());
        // Each ancestor with siblings after it continues its line through the row.
        int x = left - indent;
        for (QTreeWidgetItem *a = node->parent(); a && x >= rect.left(); a = a->parent(), x -= indent)
            if (!isLastSibling(this, a))
                dottedVertical(p, x + indent / 2, rect.top(), rect.bottom());
    }
    if (hasButton) {
        const int h = ButtonSize / 2;
        const QRect box(cx - h, cy - h, ButtonSize, ButtonSize);
        p->fillRect(box, palette().base());
        p->drawRect(box.adjusted(0, 0, -1, -1));
        p->setPen(palette().text().color());
        p->drawLine(cx - 2, cy, cx + 2, cy);
        if (!isExpanded(index))
            p->drawLine(cx, cy - 2, cx, cy + 2);
    }
    p->restore();
}
