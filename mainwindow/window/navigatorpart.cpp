// TNavigatorPart (navigatorpart.h): the project navigator's pop-up menu and
// the editing of its entries (the choice list of the field PROJECT), and the
// database list above it that opens the access files of the shared archive
// folder.
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/navdroppanel.h"
#include "mainwindow/common/treecomb.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvmessages.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The database list: its entries are read afresh each time it opens.
class TDBSelectCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;

protected:
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// The check of a choice-list entry: the backslash separates the levels.
bool checkItemText(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')))
        return true;
    MessageDlg(QStringLiteral("Ungültiges Zeichen \"\\\" in Eingabe."), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
}

} // namespace

int TNavigatorPart::projectListIndex() const
{
    for (int i = 0; i < m_dm.FieldItemListNames.Count() && size_t(i) < m_dm.FieldItemLists.size(); ++i)
        if (m_dm.FieldItemListNames[i].compare(QLatin1String("PROJECT"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TNavigatorPart::IsFirstNode(const QTreeWidgetItem *node) const
{
    return node && !m_projectNavigator->FirstNode().isEmpty() && node == m_projectNavigator->topLevelItem(0);
}

QStringList TNavigatorPart::OpenLines() const
{
    QStringList lines;
    for (int i = 0; QTreeWidgetItem *node = TreeNodeAt(*m_projectNavigator, i); ++i)
        if (node->isExpanded() && node->childCount() > 0)
            lines << TreeNodePath(node, m_projectNavigator->TreeDelimeter);
    return lines;
}

void TNavigatorPart::OpenNodesOfLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const QSet<QString> open(lines.cbegin(), lines.cend());
    for (int i = 0; QTreeWidgetItem *node = TreeNodeAt(*m_projectNavigator, i); ++i)
        if (node->childCount() > 0 && open.contains(TreeNodePath(node, m_projectNavigator->TreeDelimeter)))
            node->setExpanded(true);
}

TNavigatorPart::TNavigatorPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

QWidget *TNavigatorPart::CreateNavigatorPanel(QWidget *parent)
{
    m_panelProjectNav = new TNavigatorDropPanel(parent);
    m_panelProjectNav->setObjectName(QStringLiteral("PanelProjectNav"));
    auto *navLayout = new QVBoxLayout(m_panelProjectNav);
    navLayout->setContentsMargins(2, 2, 2, 2);
    m_labelProjectNav = new QLabel(QStringLiteral("  Projektnavigator"), m_panelProjectNav);
    m_labelProjectNav->setObjectName(QStringLiteral("LabelProjectNav"));
    m_projectNavigator = new TQvTreeView(m_panelProjectNav);
    m_projectNavigator->setObjectName(QStringLiteral("ProjectNavigator"));
    m_projectNavigator->setStatusTip(QStringLiteral("Projektauswahl"));
    navLayout->addWidget(m_labelProjectNav);
    navLayout->addWidget(m_projectNavigator);
    return m_panelProjectNav;
}

void TNavigatorPart::SetNavigatorCaption(const QString &projectCaption)
{
    m_labelProjectNav->setText(QStringLiteral("  ") + projectCaption + QStringLiteral("-Navigator"));
}

void TNavigatorPart::ActViewShowProjectNavExecute()
{
    const bool show = m_panelProjectNav->isHidden();
    m_panelProjectNav->setVisible(show);
    m_window.Action(QStringLiteral("ActViewShowProjectNav"))->SetChecked(show);
}

TNavigatorPart::~TNavigatorPart() = default;

void TNavigatorPart::SetNavigatorFirstNode()
{
    QSignalBlocker block(m_projectNavigator);
    try {
        m_projectNavigator->SetFirstNode(ProjectNavFirstEntry());
    } catch (const ETreeViewError &e) {
        writeErrorLogQuietly(e.message());
    }
}

void TNavigatorPart::LoadPrjNavItems()
{
    const int index = m_dm.FieldItemListNames.IndexOf(QStringLiteral("PROJECT"));
    QSignalBlocker block(m_projectNavigator);
    QString selected;
    const bool hadSelection = m_projectNavigator->GetSelectedOriItem(selected);
    // The nodes the user opened stay open through the rebuild (an edit of
    // an entry reopens the database).
    if (m_projectNavigator->topLevelItemCount() > (m_projectNavigator->FirstNode().isEmpty() ? 0 : 1))
        m_navigatorOpenLines = OpenLines();
    if (index >= 0 && size_t(index) < m_dm.FieldItemLists.size()) {
        try {
            m_projectNavigator->LoadItemsFromText(m_dm.FieldItemLists[size_t(index)]);
        } catch (const ETreeViewError &e) {
            ShowErrorMessage(e.message());
        }
    } else {
        m_projectNavigator->RebuildTree();
    }
    QTreeWidgetItem *node = nullptr;
    if (hadSelection && !selected.isEmpty()) {
        const int line = m_projectNavigator->Items.IndexOf(selected);
        node = line >= 0 ? TreeNodeAt(*m_projectNavigator, line + 1) : nullptr;
    } else {
        node = TreeNodeAt(*m_projectNavigator, Cfg.ProjectIndex);
        if (!node && Cfg.ProjectIndex != 0) {
            Cfg.ProjectIndex = 0;
            writeErrorLogQuietly(QStringLiteral("except: ProjectNavigator.Selected:=ProjectNavigator.Items[Cfg.ProjectIndex]"));
            node = TreeNodeAt(*m_projectNavigator, 0);
        }
    }
    OpenNodesOfLines(m_navigatorOpenLines);
    if (node) {
        m_projectNavigator->setCurrentItem(node);
        // The selected project is in view, its parents open.
        m_projectNavigator->scrollToItem(node);
    }
}

void TNavigatorPart::CreateMenu()
{
    // The menu itself is made when it is first asked for: a menu laid out at
    // the start measures every entry's text, for a menu seldom opened.
    m_projectNavigator->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_projectNavigator, &QWidget::customContextMenuRequested, &m_window, [this](const QPoint &at) {
        // A right click selects the node under the mouse first.
        if (QTreeWidgetItem *node = m_projectNavigator->itemAt(at))
            m_projectNavigator->setCurrentItem(node);
        PreparePrjNavMenu();
        m_popupPrjNav->popup(m_projectNavigator->viewport()->mapToGlobal(at));
    });
}

QMenu *TNavigatorPart::NavigatorMenu()
{
    if (m_popupPrjNav)
        return m_popupPrjNav;
    m_popupPrjNav = new QMenu(&m_window);
    m_popupPrjNav->setObjectName(QStringLiteral("PopupPrjNav"));
    auto command = [this](QMenu *menu, const char *name, const char *actionName) {
        TAction *action = m_window.Action(QLatin1String(actionName));
        QAction *item = menu->addAction(action ? action->Caption() : QString());
        item->setObjectName(QLatin1String(name));
        item->setProperty("qvCommand", QLatin1String(actionName));
        QObject::connect(item, &QAction::triggered, &m_window, [this, n = QString::fromLatin1(actionName)] { m_window.ExecuteAction(n); });
        return item;
    };
    auto entry = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> run) {
        QAction *item = menu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        QObject::connect(item, &QAction::triggered, &m_window, std::move(run));
        return item;
    };
    QAction *search = command(m_popupPrjNav, "MProjNavSearch", "ActSearchExecute");
    m_popupPrjNav->setDefaultAction(search);
    command(m_popupPrjNav, "MPrjNavSelectDBShow", "ActViewShowDBSelect");
    m_popupPrjNav->addSeparator();
    entry(m_popupPrjNav, "MPrjNavFullExpand", QStringLiteral("&Knoten öffnen"), [this] { m_projectNavigator->expandAll(); });
    entry(m_popupPrjNav, "MPrjNavFullCollapse", QStringLiteral("Knoten &schließen"), [this] { m_projectNavigator->collapseAll(); });
    command(m_popupPrjNav, "MPrjNavShow", "ActViewShowProjectNav");
    m_popupPrjNav->addSeparator();
    m_prjNavChoicelist = m_popupPrjNav->addMenu(QStringLiteral("&Projekte"));
    m_prjNavChoicelist->setObjectName(QStringLiteral("MPrjNavChoicelist"));
    m_prjNavChoicelist->menuAction()->setObjectName(QStringLiteral("MPrjNavChoicelist"));
    entry(m_prjNavChoicelist, "MPrjNavNewItem", QStringLiteral("&Neuer Eintrag..."), [this] { PrjNavNewItem(); });
    entry(m_prjNavChoicelist, "MPrjNavNewSubItem", QStringLiteral("Neuer &Untereintrag..."), [this] { PrjNavNewSubItem(); });
    entry(m_prjNavChoicelist, "MPrjNavEditItem", QStringLiteral("Än&dern..."), [this] { PrjNavEditItem(); });
    entry(m_prjNavChoicelist, "MPrjNavDelItem", QStringLiteral("&Löschen..."), [this] { PrjNavDelItem(); });
    command(m_prjNavChoicelist, "MPrjNavOptItems", "ActOptionsChoiceLists");
    m_popupPrjNav->addSeparator();
    entry(m_popupPrjNav, "MPrjNavContextHelp", QStringLiteral("Direkt&hilfe"), [] { ShowHelpContext(1510); });
    return m_popupPrjNav;
}

void TNavigatorPart::PreparePrjNavMenu()
{
    m_window.UpdateActions();
    for (QAction *item : NavigatorMenu()->findChildren<QAction *>()) {
        const QString name = item->property("qvCommand").toString();
        if (TAction *action = name.isEmpty() ? nullptr : m_window.Action(name)) {
            item->setText(action->Caption());
            item->setEnabled(action->Enabled() && m_window.Commands().HandlerOf(name));
            item->setVisible(action->Visible());
            const bool toggle = name == QLatin1String("ActViewShowProjectNav") || name == QLatin1String("ActViewShowDBSelect");
            item->setCheckable(toggle);
            item->setChecked(toggle && action->Checked());
        }
    }
    // The choice list is the administrator's unless locked; the first node
    // can neither be changed nor deleted nor given sub-entries.
    m_prjNavChoicelist->menuAction()->setVisible(IsAdmin || !AdminCfg.HideItemList);
    const QTreeWidgetItem *node = m_projectNavigator->currentItem();
    const bool project = node && !IsFirstNode(node);
    for (const char *name : {"MPrjNavNewSubItem", "MPrjNavEditItem", "MPrjNavDelItem"})
        if (QAction *item = m_prjNavChoicelist->findChild<QAction *>(QLatin1String(name)))
            item->setEnabled(project);
}


void TNavigatorPart::PrjNavNewItem()
{
    QString text;
    if (!m_window.inputQuery(QStringLiteral("Hinzufügen"), QStringLiteral("Neuer Haupteintrag"), text) || text.trimmed().isEmpty()
        || !checkItemText(text))
        return;
    QTreeWidgetItem *node = m_projectNavigator->currentItem();
    QTreeWidgetItem *parent = node && !IsFirstNode(node) ? node->parent() : nullptr;
    QSignalBlocker block(m_projectNavigator);   // no search on the way
    auto *created = new QTreeWidgetItem(QStringList{text.trimmed()});
    if (parent)
        parent->addChild(created);
    else
        m_projectNavigator->addTopLevelItem(created);
    SavePrjNavItems(TreeNodePath(created, m_projectNavigator->TreeDelimeter));
}

void TNavigatorPart::PrjNavNewSubItem()
{
    QTreeWidgetItem *node = m_projectNavigator->currentItem();
    if (!node || IsFirstNode(node))
        return;
    QString text;
    if (!m_window.inputQuery(QStringLiteral("Hinzufügen"), QStringLiteral("Neuer Untereintrag"), text) || text.trimmed().isEmpty()
        || !checkItemText(text))
        return;
    QSignalBlocker block(m_projectNavigator);
    auto *created = new QTreeWidgetItem(QStringList{text.trimmed()});
    node->addChild(created);
    SavePrjNavItems(TreeNodePath(created, m_projectNavigator->TreeDelimeter));
}

void TNavigatorPart::PrjNavEditItem()
{
    QTreeWidgetItem *node = m_projectNavigator->currentItem();
    if (!node || IsFirstNode(node))
        return;
    QString text = node->text(0);
    if (!m_window.inputQuery(QStringLiteral("Eintrag ändern"), QStringLiteral("Neuer Eintrag:"), text) || text.trimmed().isEmpty()
        || text.trimmed() == node->text(0) || !checkItemText(text))
        return;
    QSignalBlocker block(m_projectNavigator);
    node->setText(0, text.trimmed());
    SavePrjNavItems(TreeNodePath(node, m_projectNavigator->TreeDelimeter));
}

void TNavigatorPart::PrjNavDelItem()
{
    QTreeWidgetItem *node = m_projectNavigator->currentItem();
    if (!node || IsFirstNode(node))
        return;
    if (MessageDlg(QStringLiteral("Soll der markierte Eintrag \"") + node->text(0) + QStringLiteral("\" gelöscht werden?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;
    const QString parent = node->parent() ? TreeNodePath(node->parent(), m_projectNavigator->TreeDelimeter) : QString();
    QSignalBlocker block(m_projectNavigator);
    delete node;   // with its sub-entries
    SavePrjNavItems(parent);
}

void TNavigatorPart::SavePrjNavItems(const QString &selectLine)
{
    const int index = projectListIndex();
    if (index < 0) {
        // Without a choice list for projects nothing is saved; the tree shows the list again.
        LoadPrjNavItems();
        return;
    }
    {
        QSignalBlocker block(m_projectNavigator);
        if (!m_projectNavigator->FirstNode().isEmpty() && m_projectNavigator->topLevelItemCount() > 0)
            delete m_projectNavigator->takeTopLevelItem(0);
        m_projectNavigator->CreateOriItemsFromTree();
    }
    QString text;
    for (const QString &line : m_projectNavigator->Items.toQStringList())
        text += line + QStringLiteral("\r\n");
    m_dm.FieldItemLists[size_t(index)] = text.toUtf8();
    try {
        m_dm.SaveItemLists();
        m_dm.ApplyToDoListsToForms();
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Auswahlliste konnte nicht gespeichert werden:\n") + e.message());
    }
    // The tree is built again with its first node and the edited entry
    // selected, so that the reopened view searches with that project.
    LoadPrjNavItems();
    QTreeWidgetItem *wanted = selectLine.isEmpty() ? m_projectNavigator->topLevelItem(0) : nullptr;
    for (int i = 0; !wanted && TreeNodeAt(*m_projectNavigator, i); ++i)
        if (TreeNodePath(TreeNodeAt(*m_projectNavigator, i), m_projectNavigator->TreeDelimeter) == selectLine)
            wanted = TreeNodeAt(*m_projectNavigator, i);
    if (wanted) {
        QSignalBlocker block(m_projectNavigator);
        m_projectNavigator->setCurrentItem(wanted);
    }
    m_window.ReopenDocumentDatabase();
    // The edited entry in sight, its parents opened.
    if (QTreeWidgetItem *node = m_projectNavigator->currentItem())
        m_projectNavigator->scrollToItem(node);
}

// ---- the database list

void TNavigatorPart::CreateDatabaseSelect()
{
    m_panelCmbxDBSelect = new QWidget(m_panelProjectNav);
    m_panelCmbxDBSelect->setObjectName(QStringLiteral("PanelCmbxDBSelect"));
    auto *layout = new QVBoxLayout(m_panelCmbxDBSelect);
    layout->setContentsMargins(0, 0, 0, 2);
    auto *combo = new TDBSelectCombo(m_panelCmbxDBSelect);
    combo->setObjectName(QStringLiteral("CmBxDBSelect"));
    combo->setStatusTip(QStringLiteral("Datenbankauswahl"));
    combo->setToolTip(QStringLiteral("Datenbankauswahl"));
    combo->setEditable(false);
    combo->OnDropDown = [this] { CmBxDBSelectDropDown(); };
    QObject::connect(combo, &QComboBox::activated, &m_window, [this](int) { CmBxDBSelectChange(); });
    m_cmBxDBSelect = combo;
    layout->addWidget(combo);
    if (auto *navLayout = qobject_cast<QVBoxLayout *>(m_panelProjectNav->layout()))
        navLayout->insertWidget(0, m_panelCmbxDBSelect);
    m_panelCmbxDBSelect->hide();
}

void TNavigatorPart::CmBxDBSelectDropDown()
{
    const QString current = m_cmBxDBSelect->currentText();
    QStringList names = QDir(CommonArchivePath()).entryList({QStringLiteral("*.qvp"), QStringLiteral("*.QVP")}, QDir::Files);
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    QSignalBlocker block(m_cmBxDBSelect);
    m_cmBxDBSelect->clear();
    m_cmBxDBSelect->addItems(names);
    m_cmBxDBSelect->setCurrentIndex(m_cmBxDBSelect->findText(current));
}

void TNavigatorPart::CmBxDBSelectChange()
{
    if (m_dm.DokSQL.Active() && !PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    if (m_dm.IsFtiThreadRunning()) {
        ShowIndexUpdateRunning();
        return;
    }
    const QString name = m_cmBxDBSelect->currentText();
    if (name.isEmpty())
        return;
    try {
        m_dm.OpenDatabaseFile(CommonArchivePath() + name);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Datenbank konnte nicht geöffnet werden:\n") + e.message());
    }
    if (!m_dm.DatabaseDoc.Connected() || !m_dm.DokSQL.Active()) {
        m_window.CloseDocumentDatabase();
        m_window.ShowDatabaseView(false);
    }
    m_window.UpdateActions();
}

void TNavigatorPart::ActViewShowDBSelectExecute()
{
    const bool show = m_panelCmbxDBSelect->isHidden();
    m_panelCmbxDBSelect->setVisible(show);
    m_window.Action(QStringLiteral("ActViewShowDBSelect"))->SetChecked(show);
}
