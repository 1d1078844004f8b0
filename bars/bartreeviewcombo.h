#pragma once
// TuxBarTreeViewCombo: a combo item whose drop-down is a tree of nodes
// (TuxBarTreeView: Qt's tree widget in a resizable pop-up frame); its text is
// the text of the chosen node. A click without OnClick handler opens a
// chooser dialog with a copy of the tree.
#include "bars/barcombo.h"
#include "bars/bartreewidget.h"
#include "bars/combocontrols.h"
#include "bars/popupframe.h"

#include <QPersistentModelIndex>
#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TuxBarTreeViewCombo;

class TImageList;

// The image indexes of a node (its data roles; -1 or missing: none).
constexpr int NodeImageIndexRole = Qt::UserRole + 1;
constexpr int NodeSelectedIndexRole = Qt::UserRole + 2;
constexpr int NodeStateIndexRole = Qt::UserRole + 3;
int NodeImageIndex(const QTreeWidgetItem *node, int role);
void SetNodeImageIndex(QTreeWidgetItem *node, int role, int index);

// The drop-down window: a tree widget inside the frame of the pop-ups.
class TuxBarTreeView : public TCustomControl
{
public:
    TuxBarTreeView(TuxBarTreeViewCombo *combo, bool popupMode, QWidget *parent = nullptr);
    ~TuxBarTreeView() override;

    bool PopupMode() const { return m_popupMode; }
    TuxBarTreeWidget *Tree() const { return m_tree; }
    TuxBarPopupFrame &Frame() { return m_frame; }
    // Takes the tree's current node when it may be chosen: in the drop-down
    // the menus close and the node becomes the combo's; in the dialog the
    // combo's text becomes the node's and the dialog is accepted.
    void Choose();
    // The dialog accepts (set by the dialog).
    std::function<void()> OnAccept;

protected:
    void KeyDown(Word &key, TShiftState shift) override;
    void Resize() override;
    void NCPaint(TCanvas &canvas) override;
    int NCHitTest(const TPoint &widgetPt) override;
    void NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &widgetPt) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    TuxBarTreeViewCombo *m_combo;
    bool m_popupMode;
    TuxBarPopupFrame m_frame;
    TuxBarTreeWidget *m_tree;
};

class TuxBarTreeViewCombo : public TCustomuxBarCombo
{
public:
    explicit TuxBarTreeViewCombo(TuxBarManager *manager);
    ~TuxBarTreeViewCombo() override;
    QString ClassName() const override { return QStringLiteral("TuxBarTreeViewCombo"); }

    bool AllowResizing = true;
    bool ChooseByDblClick = true;
    bool FullExpand = false;
    // The drop-down's size; values under 100 are stored as 100.
    int DropDownWidth() const;
    void SetDropDownWidth(int value);
    int DropDownHeight() const;
    void SetDropDownHeight(int value);
    int Indent() const;
    void SetIndent(int value);
    bool ShowButtons() const;
    void SetShowButtons(bool value);
    bool ShowLines() const;
    void SetShowLines(bool value);
    bool ShowRoot() const;
    void SetShowRoot(bool value);
    // Siblings by text, by data (NodeDataRole) or both, through OnCompare when given.
    TSortType SortType() const;
    void SetSortType(TSortType value);
    // The nodes' images and state images (not owned).
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    TImageList *StateImages() const { return m_stateImages; }
    void SetStateImages(TImageList *images);
    // Asked for a node's image, and for its image while it is the tree's current node.
    std::function<void(TuxBarTreeViewCombo *, QTreeWidgetItem *, int &)> OnGetImageIndex, OnGetSelectedIndex;

    // The drop-down tree's events. The -ing events may refuse with false:
    // the node stays closed, open or not current.
    using TTreeNodeEvent = std::function<void(TuxBarTreeViewCombo *, QTreeWidgetItem *)>;
    using TTreeNodeAllowEvent = std::function<void(TuxBarTreeViewCombo *, QTreeWidgetItem *, bool &)>;
    TTreeNodeAllowEvent OnExpanding, OnCollapsing, OnChanging;
    TTreeNodeEvent OnExpanded, OnCollapsed, OnTreeViewChange;
    // Compares two siblings for SortType: < 0 when the first goes first.
    std::function<void(TuxBarTreeViewCombo *, QTreeWidgetItem *, QTreeWidgetItem *, int &)> OnCompare;
    // Gives the nodes of a tree their icons from the image lists.
    void ApplyNodeImages(QTreeWidget *tree) const;

    // The nodes (the drop-down tree's items).
    QTreeWidget *Items() const;
    TuxBarTreeView *DropDownTree() const { return m_tree.get(); }
    // The node Text stands for (nullptr when none).
    QTreeWidgetItem *SelectedNode() const;
    void SelectNode(QTreeWidgetItem *node);
    virtual void SelectedNodeChanged();
    // The first node, depth-first, whose text equals text ignoring case.
    QTreeWidgetItem *FindTreeNodeByText(const QString &text) const;
    // Whether the node may be chosen (OnCanSelectNode).
    bool CanSelectNode(QTreeWidgetItem *node);
    std::function<void(TuxBarTreeViewCombo *, QTreeWidgetItem *, bool &)> OnCanSelectNode;

    // Reading a stored design: the text waits for the nodes.
    bool Loading = false;
    void Loaded();

    void SetText(const QString &value) override;
    bool CheckKeyForDropDown(Word key, TShiftState shift) override;
    QWidget *GetDropDownWindow() override;
    void DropDown(int x, int y) override;
    void DoClick() override;
    void DrawValue(const TRect &rect, TuxBarItemLink *link) override;
    // The node chosen in the drop-down (the use is counted, the menus close).
    void NodeChosen(QTreeWidgetItem *node);

private:
    void setSelected(QTreeWidgetItem *node);
    void forwardTreeEvents();
    std::unique_ptr<TuxBarTreeView> m_tree;
    QPersistentModelIndex m_selected;
    QString m_loadedText;
    bool m_undoing = false;   // a refused expansion or change being taken back
    TImageList *m_images = nullptr;
    TImageList *m_stateImages = nullptr;
};

class TuxBarTreeViewComboControl : public TCustomuxBarComboControl
{
public:
    using TCustomuxBarComboControl::TCustomuxBarComboControl;
    void ControlActivate(bool byMouse) override;
    // At least as high as the tallest image + 6 (not on a turned bar).
    int GetHeight() override;
};
