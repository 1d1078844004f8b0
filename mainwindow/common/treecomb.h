#pragma once
// Trees of path lines ("A", "A\B", "A\B\C"): the project navigator's tree view
// with an extra first node (TQvTreeView), the drop-down tree and the edit with
// a drop-down tree for search fields (TTreeCombobox). All share one rule that
// turns sorted path lines into nodes and back.
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <optional>

class QToolButton;

class ETreeViewError : public Exception
{
public:
    using Exception::Exception;
};

// Builds the nodes of lines below tree (cleared first; firstNode, when not
// empty, comes first). A line deeper by more than one level than the one
// before raises ETreeViewError "Ungültige Ebene (n) für Eintrag "caption""
// (the nodes built so far stay).
void RebuildTreeFromLines(QTreeWidget &tree, const QStringList &lines, const QString &delimiter,
                          const QString &firstNode = QString());
// The node at an absolute index (every node counted from the top, children
// right after their parent); nullptr when there is none.
QTreeWidgetItem *TreeNodeAt(QTreeWidget &tree, int absoluteIndex);
int TreeNodeIndex(QTreeWidget &tree, const QTreeWidgetItem *node);
// The path line of a node: the captions of its ancestors and its own, joined by delimiter.
QString TreeNodePath(const QTreeWidgetItem *node, const QString &delimiter);

class TQvTreeView : public QTreeWidget
{
public:
    explicit TQvTreeView(QWidget *parent = nullptr);

    QString TreeDelimeter = QStringLiteral("\\");
    TStringList Items;   // sorted, duplicates ignored

    QString FirstNode() const { return m_firstNode; }
    void SetFirstNode(const QString &firstNode);   // a different one rebuilds the tree
    void RebuildTree();
    void LoadItems(const QString &fileName);       // file errors are raised
    void LoadItemsFromText(const QByteArray &text);
    // The line of the selected node (the first node gives ""); false without selection.
    bool GetSelectedOriItem(QString &line) const;
    bool GetOriItemFromIndex(int index, QString &line) const;
    // Items := one line per node in tree order (unsorted from then on).
    void CreateOriItemsFromTree();

    // The node a drag is over, drawn as selected while the selection stays
    // as it is; nullptr for none (also once the node is gone).
    QTreeWidgetItem *DropTarget() const;
    void SetDropTarget(QTreeWidgetItem *node);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString m_firstNode;
    QPersistentModelIndex m_dropTarget;
};

// The drop-down tree of a tree combo box: a floating tool window.
class TDropDownTree : public QTreeWidget
{
public:
    explicit TDropDownTree(QWidget *owner);
    QString TreeDelimeter = QStringLiteral("\\");
    TStringList Items;   // sorted, duplicates ignored
    void RebuildTree();
    void LoadItems(const QString &fileName);
    std::function<void(QTreeWidgetItem *)> OnChoose;   // Enter or a click on an item
    std::function<void()> OnCloseUp;                   // Esc, Alt+Down or a click outside

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// An edit with a drop-down tree of path lines; choosing a node puts its full
// path line into the edit.
class TTreeCombobox : public QLineEdit
{
public:
    enum TComboBoxStyle { csDropDown, csDropDownList };
    explicit TTreeCombobox(QWidget *parent = nullptr);
    ~TTreeCombobox() override;

    // The drop-down tree, made (and built from SetChoices' lines) when it
    // is first needed: a search panel holds tree fields never opened.
    TDropDownTree *Tree() const;
    // The lines the tree is built from, sorted, duplicates dropped; a line
    // deeper by more than one level than the one before ends the tree there.
    void SetChoices(const QStringList &lines);
    void SetTreeDelimeter(const QString &delimiter);
    void SetStyle(TComboBoxStyle style);
    TComboBoxStyle Style() const { return m_style; }
    int DropDownCount = 8;
    int TreeHeight = 240;
    bool DroppedDown() const;
    void DropDown(bool open);
    // Steps to the next or previous node without opening; the text follows.
    void StepNext();
    void StepPrevious();
    std::function<void(const QString &selectedItem)> OnItemChange;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void choose(QTreeWidgetItem *node);
    // The tree (made) built from the lines.
    void fillTree(const QStringList &lines) const;
    mutable TDropDownTree *m_tree = nullptr;
    QString m_treeDelimeter = QStringLiteral("\\");
    std::optional<QStringList> m_choices;   // given before the tree was made
    QToolButton *m_button;
    TComboBoxStyle m_style = csDropDown;
};
