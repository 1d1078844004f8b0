#pragma once
// The project navigator, a part of the main window: its first node and its
// entries from the choice list of the field PROJECT (the nodes open before a
// rebuild stay open), its pop-up menu and the editing of its entries, and
// the database list above it that opens the access files of the shared
// archive folder. The part makes the panel with the tree, fills and edits it.
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidgetItem;
class QWidget;
class TQvTreeView;
class TDModul;
class TFormMain;

class TNavigatorPart
{
public:
    explicit TNavigatorPart(TFormMain &window);
    ~TNavigatorPart();
    TNavigatorPart(const TNavigatorPart &) = delete;
    TNavigatorPart &operator=(const TNavigatorPart &) = delete;

    // The navigator's panel (its caption and the tree) as a child of parent.
    QWidget *CreateNavigatorPanel(QWidget *parent);
    QWidget *NavigatorPanel() const { return m_panelProjectNav; }
    TQvTreeView *ProjectNavigator() const { return m_projectNavigator; }
    // The caption above the tree names the project field: "<caption>-Navigator".
    void SetNavigatorCaption(const QString &projectCaption);
    // "Projektnavigator" of the view menu shows or hides the panel.
    void ActViewShowProjectNavExecute();

    // The pop-up menu on a right click and the database list, once the tree is made.
    void CreateMenu();
    void CreateDatabaseSelect();

    void SetNavigatorFirstNode();
    void LoadPrjNavItems();
    // The first node ("all projects"), which is neither edited nor a drop target.
    bool IsFirstNode(const QTreeWidgetItem *node) const;
    // The path lines of the open nodes, in tree order; opening the nodes of such lines again.
    QStringList OpenLines() const;
    void OpenNodesOfLines(const QStringList &lines);
    // Writes the tree into the PROJECT choice list and reopens the database
    // with the node of selectLine selected ("" the first node).
    void SavePrjNavItems(const QString &selectLine = QString());
    void PrjNavNewItem();
    void PrjNavNewSubItem();
    void PrjNavEditItem();
    void PrjNavDelItem();
    // What opening the pop-up menu sets (visible and enabled entries).
    void PreparePrjNavMenu();
    QMenu *NavigatorMenu();   // made on first use

    QComboBox *CmBxDBSelect() const { return m_cmBxDBSelect; }
    QWidget *PanelCmbxDBSelect() const { return m_panelCmbxDBSelect; }
    void CmBxDBSelectDropDown();
    void CmBxDBSelectChange();
    void ActViewShowDBSelectExecute();

private:
    int projectListIndex() const;

    TFormMain &m_window;
    TDModul &m_dm;
    // The nodes the next rebuild opens: those open before it in this run.
    QStringList m_navigatorOpenLines;
    QWidget *m_panelProjectNav = nullptr;   // children of the window's widgets
    QLabel *m_labelProjectNav = nullptr;
    TQvTreeView *m_projectNavigator = nullptr;
    QMenu *m_popupPrjNav = nullptr;       // children of the window
    QMenu *m_prjNavChoicelist = nullptr;
    QWidget *m_panelCmbxDBSelect = nullptr;
    QComboBox *m_cmBxDBSelect = nullptr;
};
