// The folder tree of the options dialog's page "Erweitert": the watched
// folder and its sub-folders, read one level per expansion, each with a
// tick (not watched, watched, partly: some folder below it is watched). The
// ticked folders make up WatchedFolderList.
#include "mainwindow/dialogs/options/optionsform.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

namespace {

constexpr int folderStateRole = Qt::UserRole + 1;
constexpr int folderPathRole = Qt::UserRole + 2;
constexpr int placeholderRole = Qt::UserRole + 3;

Qt::CheckState checkStateOf(TFormOptions::TFolderState state)
{
    switch (state) {
    case TFormOptions::fsTicked: return Qt::Checked;
    case TFormOptions::fsPartly: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

QTreeWidgetItem *newPlaceholderNode(QTreeWidgetItem *parent)
{
    auto *dummy = new QTreeWidgetItem(parent);
    dummy->setText(0, QStringLiteral("*Dummy*"));
    dummy->setData(0, placeholderRole, true);
    return dummy;
}

} // namespace

TFormOptions::TFolderState TFormOptions::FolderState(const QTreeWidgetItem *node)
{
    return node ? TFolderState(node->data(0, folderStateRole).toInt()) : fsNone;
}

bool TFormOptions::IsPlaceholderNode(const QTreeWidgetItem *node)
{
    return node && node->data(0, placeholderRole).toBool();
}

QString TFormOptions::FolderNodePath(const QTreeWidgetItem *node) const
{
    return node ? node->data(0, folderPathRole).toString() : QString();
}

void TFormOptions::BuildFolderTree()
{
    TreeViewWatchedPath->clear();
    const QString text = EditDWPath->text();
    if (text.isEmpty() || !QDir(text).exists())
        return;
    QString path = QDir::cleanPath(text);
    auto *root = new QTreeWidgetItem(TreeViewWatchedPath);
    root->setText(0, path);
    if (!path.endsWith(u'/'))
        path += u'/';
    root->setData(0, folderPathRole, path);
    setFolderState(root, initialFolderState(root));
    addSubfolderNodes(path, root);
    root->setExpanded(true);
    FolderTreeStale = false;
}

void TFormOptions::addSubfolderNodes(const QString &folder, QTreeWidgetItem *node)
{
    TreeViewWatchedPath->setUpdatesEnabled(false);
    // Sub-folders only, names as they stand; a folder that cannot be listed has none.
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    QList<QTreeWidgetItem *> children;
    children.reserve(names.size());
    for (const QString &name : names) {
        auto *child = new QTreeWidgetItem;
        child->setText(0, name);
        child->setData(0, folderPathRole, folder + name + u'/');
        newPlaceholderNode(child);
        children << child;
    }
    node->addChildren(children);
    for (QTreeWidgetItem *child : std::as_const(children))
        setFolderState(child, initialFolderState(child));
    TreeViewWatchedPath->setUpdatesEnabled(true);
}

void TFormOptions::ExpandFolderNode(QTreeWidgetItem *node)
{
    if (!node || !node->parent() || node->childCount() == 0 || !IsPlaceholderNode(node->child(0)))
        return;
    qDeleteAll(node->takeChildren());
    addSubfolderNodes(FolderNodePath(node), node);
}

TFormOptions::TFolderState TFormOptions::initialFolderState(const QTreeWidgetItem *node) const
{
    if (FolderState(node->parent()) == fsTicked)
        return fsTicked;
    const QString path = FolderNodePath(node);
    TFolderState state = fsUnticked;
    // The list is sorted: the folder itself and those below it follow one another.
    int i = 0;
    WatchedFolderList.Find(path, i);
    for (; i < WatchedFolderList.Count(); ++i) {
        const QString &entry = WatchedFolderList[i];
        if (entry == path)
            return fsTicked;
        if (!entry.startsWith(path))
            break;
        state = fsPartly;
    }
    return state;
}

void TFormOptions::setFolderState(QTreeWidgetItem *node, TFolderState state)
{
    if (FolderState(node) == state)
        return;
    WatchedFoldersChanged = true;
    node->setData(0, folderStateRole, int(state));
    node->setCheckState(0, checkStateOf(state));
    const QString path = FolderNodePath(node);
    if (state == fsTicked) {
        WatchedFolderList.Add(path);
    } else {
        const int i = WatchedFolderList.IndexOf(path);
        if (i >= 0)
            WatchedFolderList.Delete(i);
    }
}

void TFormOptions::ToggleSelectedFolder()
{
    QTreeWidgetItem *node = TreeViewWatchedPath->currentItem();
    if (!node || IsPlaceholderNode(node))
        return;
    setFolderState(node, FolderState(node) == fsTicked ? fsUnticked : fsTicked);
    propagateFolderState(node);
}

void TFormOptions::propagateFolderState(QTreeWidgetItem *node)
{
    const TFolderState state = FolderState(node);
    // Downwards, through the children that were read already.
    std::function<void(QTreeWidgetItem *)> down = [&](QTreeWidgetItem *parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *child = parent->child(i);
            if (IsPlaceholderNode(child) || FolderState(child) == state)
                continue;
            setFolderState(child, state);
            if (child->childCount() > 0 && !IsPlaceholderNode(child->child(0)))
                down(child);
        }
    };
    down(node);
    // Upwards while a parent's state changes.
    for (QTreeWidgetItem *parent = node->parent(); parent; parent = parent->parent()) {
        int sum = 0, count = 0;
        for (int i = 0; i < parent->childCount(); ++i) {
            const QTreeWidgetItem *child = parent->child(i);
            if (IsPlaceholderNode(child))
                continue;
            ++count;
            sum += FolderState(child) == fsTicked ? 2 : FolderState(child) == fsPartly ? 1 : 0;
        }
        const TFolderState next = sum == 0 ? fsUnticked : sum == 2 * count ? fsTicked : fsPartly;
        if (next == FolderState(parent))
            break;
        setFolderState(parent, next);
    }
}

bool TFormOptions::folderTreeEvent(QObject *watched, QEvent *event)
{
    if (watched == TreeViewWatchedPath->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        QTreeWidgetItem *node = TreeViewWatchedPath->itemAt(mouse->position().toPoint());
        if (!node)
            return false;
        // The tick is the first thing of the row.
        const QRect row = TreeViewWatchedPath->visualItemRect(node);
        const QStyle *style = TreeViewWatchedPath->style();
        const int tickEnd = row.left() + style->pixelMetric(QStyle::PM_IndicatorWidth)
                            + 2 * style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 4;
        if (mouse->position().x() <= tickEnd) {
            TreeViewWatchedPath->setCurrentItem(node);
            ToggleSelectedFolder();
            return true;
        }
    } else if (watched == TreeViewWatchedPath && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        ToggleSelectedFolder();
        return true;
    }
    return false;
}
