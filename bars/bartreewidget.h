#pragma once
// The tree of the tree-view combo's drop-down and chooser dialog: Qt's tree
// widget with the classic look (dotted lines between a node, its siblings
// and its parent; square plus and minus buttons) and siblings kept in order
// by text, by data or by a comparison of the program's.
#include <QTreeWidget>
#include <functional>

enum TSortType { stNone, stData, stText, stBoth };

// A node's data (what the program keeps with it; sorting by data compares it).
constexpr int NodeDataRole = Qt::UserRole + 4;

class TuxBarTreeWidget : public QTreeWidget
{
public:
    explicit TuxBarTreeWidget(QWidget *parent = nullptr);

    using QTreeWidget::indexFromItem;
    using QTreeWidget::itemFromIndex;

    bool ShowLines() const { return m_showLines; }
    void SetShowLines(bool value);
    bool ShowButtons() const { return m_showButtons; }
    void SetShowButtons(bool value);

    // Siblings follow the sort type: by Compare when given, else by text
    // (ignoring case; stBoth then by data) or by data (stData). Text
    // changes re-sort with stText and stBoth, data changes with stData and
    // stBoth, new nodes with any sort type but stNone.
    TSortType SortType() const { return m_sortType; }
    void SetSortType(TSortType value);
    // Compares two siblings into result (< 0: the first goes first); false
    // when it has no comparison to give, so the sort type's rule holds.
    std::function<bool(QTreeWidgetItem *, QTreeWidgetItem *, int &result)> Compare;
    // Orders every node's children now (the sort type's rule; stNone keeps the order).
    void SortAll();

    static constexpr QRgb LineColor = 0xFF808080;
    static constexpr int ButtonSize = 9;

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    int compareNodes(QTreeWidgetItem *a, QTreeWidgetItem *b) const;
    void sortChildrenOf(QTreeWidgetItem *parent);
    void sortSubtree(QTreeWidgetItem *node);
    bool m_showLines = true;
    bool m_showButtons = true;
    bool m_sorting = false;
    TSortType m_sortType = stNone;
};
