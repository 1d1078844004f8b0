#include "mainwindow/common/treecomb.h"

#include <QApplication>
#include <QScopeGuard>
#include <QStringTokenizer>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

namespace {

void sortedUnique(TStringList &items)
{
    items.SetSorted(true);
    items.SetDuplicates(dupIgnore);
}

void readLines(TStringList &items, const QByteArray &text)
{
    items.Clear();
    sortedUnique(items);
    // Lines end in CR LF, LF or CR; empty lines are skipped, so a break is
    // any run of CR and LF.
    const QString all = QString::fromUtf8(text);
    for (const QStringView line : QStringTokenizer(all, u'\n'))
        for (const QStringView part : QStringTokenizer(line, u'\r'))
            if (!part.isEmpty())
                items.Add(part.toString());
}

void readFile(TStringList &items, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Datei \"") + fileName + QStringLiteral("\" kann nicht geöffnet werden."));
    readLines(items, file.readAll());
}

// Next node in tree order (children first).
QTreeWidgetItem *followingNode(QTreeWidget &tree, QTreeWidgetItem *node)
{
    if (node->childCount() > 0)
        return node->child(0);
    while (node) {
        QTreeWidgetItem *parent = node->parent();
        const int index = parent ? parent->indexOfChild(node) : tree.indexOfTopLevelItem(node);
        const int count = parent ? parent->childCount() : tree.topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : tree.topLevelItem(index + 1);
        node = parent;
    }
    return nullptr;
}

} // namespace

void RebuildTreeFromLines(QTreeWidget &tree, const QStringList &lines, const QString &delimiter,
                          const QString &firstNode)
{
    tree.setUpdatesEnabled(false);
    const auto restore = qScopeGuard([&tree] { tree.setUpdatesEnabled(true); });
    tree.clear();
    if (!firstNode.isEmpty())
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{firstNode}));
    // Each line goes under the entry whose line is its path up to the last
    // delimiter (sorting may put "Bau 2" between "Bau" and "Bau\Halle");
    // only the first line is taken as a top-level entry whatever its level.
    QHash<QString, QTreeWidgetItem *> byLine;
    bool first = true;
    for (const QString &line : lines) {
        const int level = int(line.count(delimiter));
        const int cut = line.lastIndexOf(delimiter);
        const QString caption = cut < 0 ? line : line.mid(cut + delimiter.size());
        auto *node = new QTreeWidgetItem(QStringList{caption});
        if (first || cut < 0) {
            tree.addTopLevelItem(node);
        } else if (QTreeWidgetItem *parent = byLine.value(line.left(cut).toLower())) {
            parent->addChild(node);
        } else {
            delete node;
            throw ETreeViewError(QStringLiteral("Ungültige Ebene (%1) für Eintrag \"%2\"").arg(level).arg(caption));
        }
        first = false;
        byLine.insert(line.toLower(), node);
    }
}

QTreeWidgetItem *TreeNodeAt(QTreeWidget &tree, int absoluteIndex)
{
    if (absoluteIndex < 0)
        return nullptr;
    QTreeWidgetItem *node = tree.topLevelItem(0);
    for (int i = 0; node && i < absoluteIndex; ++i)
        node = followingNode(tree, node);
    return node;
}

int TreeNodeIndex(QTreeWidget &tree, const QTreeWidgetItem *wanted)
{
    int index = 0;
    for (QTreeWidgetItem *node = tree.topLevelItem(0); node; node = followingNode(tree, node), ++index)
        if (node == wanted)
            return index;
    return -1;
}

QString TreeNodePath(const QTreeWidgetItem *node, const QString &delimiter)
{
    QStringList parts;
    for (; node; node = node->parent())
        parts.prepend(node->text(0));
    return parts.join(delimiter);
}

// ---- TQvTreeView

TQvTreeView::TQvTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setIndentation(19);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    sortedUnique(Items);
}

QTreeWidgetItem *TQvTreeView::DropTarget() const
{
    return m_dropTarget.isValid() ? itemFromIndex(m_dropTarget) : nullptr;
}

void TQvTreeView::SetDropTarget(QTreeWidgetItem *node)
{
    const QModelIndex index = node ? indexFromItem(node) : QModelIndex();
    if (index == m_dropTarget)
        return;
    m_dropTarget = index;
    viewport()->update();
}

void TQvTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_dropTarget.isValid() || index.siblingAtColumn(0) != m_dropTarget) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    QStyleOptionViewItem target = option;
    target.state |= QStyle::State_Selected;
    QTreeWidget::drawRow(painter, target, index);
}

void TQvTreeView::SetFirstNode(const QString &firstNode)
{
    if (firstNode == m_firstNode)
        return;
    m_firstNode = firstNode;
    RebuildTree();
}

void TQvTreeView::RebuildTree() { RebuildTreeFromLines(*this, Items.toQStringList(), TreeDelimeter, m_firstNode); }

void TQvTreeView::LoadItems(const QString &fileName)
{
    readFile(Items, fileName);
    RebuildTree();
}

void TQvTreeView::LoadItemsFromText(const QByteArray &text)
{
    readLines(Items, text);
    RebuildTree();
}

bool TQvTreeView::GetOriItemFromIndex(int index, QString &line) const
{
    const int offset = m_firstNode.isEmpty() ? 0 : 1;
    if (index < offset) {
        line.clear();
        return index == 0;
    }
    if (index - offset >= Items.Count())
        return false;
    line = Items[index - offset];
    return true;
}

bool TQvTreeView::GetSelectedOriItem(QString &line) const
{
    QTreeWidgetItem *node = currentItem();
    if (!node || !node->isSelected())
        return false;
    return GetOriItemFromIndex(TreeNodeIndex(*const_cast<TQvTreeView *>(this), node), line);
}

void TQvTreeView::CreateOriItemsFromTree()
{
    QStringList lines;
    for (QTreeWidgetItem *node = topLevelItem(0); node; node = followingNode(*this, node))
        lines << TreeNodePath(node, TreeDelimeter);
    Items.SetSorted(false);
    Items.Assign(lines);
}

// ---- TDropDownTree

TDropDownTree::TDropDownTree(QWidget *owner) : QTreeWidget(nullptr)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setHeaderHidden(true);
    setMouseTracking(true);
    sortedUnique(Items);
    Q_UNUSED(owner);
}

void TDropDownTree::RebuildTree() { RebuildTreeFromLines(*this, Items.toQStringList(), TreeDelimeter); }

void TDropDownTree::LoadItems(const QString &fileName)
{
    readFile(Items, fileName);
    RebuildTree();
}

void TDropDownTree::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (OnChoose)
            OnChoose(currentItem());
        return;
    }
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        if (OnCloseUp)
            OnCloseUp();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TDropDownTree::mousePressEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint())) {
        if (OnCloseUp)
            OnCloseUp();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TDropDownTree::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        // A click on a node's branch sign opens or closes it; on its text it chooses.
        const QPoint at = event->position().toPoint();
        if (QTreeWidgetItem *node = itemAt(at); node && OnChoose && at.x() >= visualItemRect(node).left())
            OnChoose(node);
    }
}

// ---- TTreeCombobox

TTreeCombobox::TTreeCombobox(QWidget *parent) : QLineEdit(parent), m_button(new QToolButton(this))
{
    resize(216, 21);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, [this] {
        setFocus();
        DropDown(!DroppedDown());
    });
    setTextMargins(0, 0, 19, 0);
}

TTreeCombobox::~TTreeCombobox() { delete m_tree; }

TDropDownTree *TTreeCombobox::Tree() const
{
    if (m_tree)
        return m_tree;
    auto *self = const_cast<TTreeCombobox *>(this);
    m_tree = new TDropDownTree(self);
    m_tree->TreeDelimeter = m_treeDelimeter;
    m_tree->OnChoose = [self](QTreeWidgetItem *node) { self->choose(node); };
    m_tree->OnCloseUp = [self] { self->DropDown(false); };
    if (const std::optional<QStringList> choices = std::exchange(self->m_choices, std::nullopt))
        fillTree(*choices);
    return m_tree;
}

void TTreeCombobox::SetChoices(const QStringList &lines)
{
    if (m_tree)
        fillTree(lines);
    else
        m_choices = lines;
}

void TTreeCombobox::fillTree(const QStringList &lines) const
{
    m_tree->Items.Assign(lines);
    m_tree->Items.Sort();
    try {
        m_tree->RebuildTree();
    } catch (const ETreeViewError &) {
        // A damaged choice list leaves the tree as far as it could be built.
    }
}

void TTreeCombobox::SetTreeDelimeter(const QString &delimiter)
{
    if (delimiter == m_treeDelimeter)
        return;
    m_treeDelimeter = delimiter;
    if (!m_tree)
        return;
    m_tree->TreeDelimeter = delimiter;
    m_tree->RebuildTree();
}

void TTreeCombobox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    setReadOnly(style == csDropDownList);
}

bool TTreeCombobox::DroppedDown() const { return m_tree && m_tree->isVisible(); }

void TTreeCombobox::DropDown(bool open)
{
    if (!open) {
        if (DroppedDown()) {
            m_tree->releaseMouse();
            m_tree->hide();
        }
        return;
    }
    const int captionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    TreeHeight = captionHeight * DropDownCount;
    Tree();
    m_tree->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(width(), TreeHeight)));
    m_tree->show();
    m_tree->raise();
    m_tree->setFocus();
    m_tree->grabMouse();
}

void TTreeCombobox::choose(QTreeWidgetItem *node)
{
    if (node) {
        QString line = TreeNodePath(node, m_tree->TreeDelimeter);
        const int index = TreeNodeIndex(*m_tree, node);
        if (index >= 0 && index < m_tree->Items.Count())
            line = m_tree->Items[index];
        setText(line);
        if (OnItemChange)
            OnItemChange(line);
    }
    DropDown(false);
    setFocus();
}

void TTreeCombobox::StepNext()
{
    Tree();
    QTreeWidgetItem *current = m_tree->currentItem();
    QTreeWidgetItem *next = !current ? m_tree->topLevelItem(0)
                            : current->isExpanded() ? followingNode(*m_tree, current)
                                                    : m_tree->itemBelow(current);
    if (!next && current && !current->isExpanded()) {
        // A collapsed node: its following sibling (or the next after its parent).
        QTreeWidgetItem *walk = current;
        while (walk && !next) {
            QTreeWidgetItem *parent = walk->parent();
            const int index = parent ? parent->indexOfChild(walk) : m_tree->indexOfTopLevelItem(walk);
            const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
            if (index + 1 < count)
                next = parent ? parent->child(index + 1) : m_tree->topLevelItem(index + 1);
            walk = parent;
        }
    }
    if (!next)
        return;
    m_tree->setCurrentItem(next);
    setText(TreeNodePath(next, m_tree->TreeDelimeter));
}

void TTreeCombobox::StepPrevious()
{
    Tree();
    QTreeWidgetItem *current = m_tree->currentItem();
    if (!current || current == m_tree->topLevelItem(0))
        return;
    QTreeWidgetItem *previous = m_tree->itemAbove(current);
    if (!previous)
        return;
    m_tree->setCurrentItem(previous);
    setText(TreeNodePath(previous, m_tree->TreeDelimeter));
}

void TTreeCombobox::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    // The open tree is a window of its own that the window manager does not
    // activate: its keys arrive here. Enter chooses, Escape closes, the arrows
    // open and close nodes; none of them reaches the dialog (its OK, its Cancel).
    if (DroppedDown() && !alt) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Right:
        case Qt::Key_Left: {
            QTreeWidgetItem *before = m_tree->currentItem();
            QApplication::sendEvent(m_tree, event);
            if (QTreeWidgetItem *now = m_tree->currentItem(); now && now != before)
                setText(TreeNodePath(now, m_tree->TreeDelimeter));
            event->accept();
            return;
        }
        default:
            break;
        }
    }
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && alt)) {
        DropDown(!DroppedDown());
        return;
    }
    if (event->key() == Qt::Key_Down) {
        StepNext();
        return;
    }
    if (event->key() == Qt::Key_Up) {
        StepPrevious();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TTreeCombobox::wheelEvent(QWheelEvent *event)
{
    if (event->angleDelta().y() < 0)
        StepNext();
    else if (event->angleDelta().y() > 0)
        StepPrevious();
    event->accept();
}

void TTreeCombobox::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    m_button->setGeometry(width() - 17 - 2, 2, 17, height() - 4);
}

void TTreeCombobox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!m_tree || !m_tree->hasFocus())
        DropDown(false);
}
