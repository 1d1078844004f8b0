#include "documents/dialogs/setup/registrationlist.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QPixmap>

namespace {

// Every row as high as the list's RowHeight.
class RowHeightDelegate : public QStyledItemDelegate
{
public:
    RowHeightDelegate(TApplicationCheckListBox *list) : QStyledItemDelegate(list), m_list(list) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_list->ApplInfos.RowHeight());
    }

private:
    TApplicationCheckListBox *m_list;
};

} // namespace

TApplicationCheckListBox::TApplicationCheckListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new RowHeightDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setSortingEnabled(false);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_filling && OnClickCheck)
            OnClickCheck(row(item));
    });
}

void TApplicationCheckListBox::UpdateItems()
{
    const bool hourGlass = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (hourGlass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ApplInfos.RefreshItems();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        clear();
        for (const QString &caption : std::as_const(ApplInfos.Captions)) {
            auto *item = new QListWidgetItem(caption);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                           | (AllowGrayed ? Qt::ItemIsUserTristate : Qt::NoItemFlags));
            item->setCheckState(Qt::Unchecked);
            addItem(item);
        }
        ApplyIconSettings();
    }
    if (hourGlass)
        QGuiApplication::restoreOverrideCursor();
    if (AfterUpdateItems)
        AfterUpdateItems();
}

void TApplicationCheckListBox::ApplyIconSettings()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    const int size = ApplInfos.SmallIcons ? TRegApplicationList::SmallIconSize : TRegApplicationList::LargeIconSize;
    setIconSize(QSize(size, size));
    const QList<QImage> &images = ApplInfos.SmallIcons ? ApplInfos.SmallImages : ApplInfos.LargeImages;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *it = item(i);
        const QImage image = i < images.size() ? images[i] : QImage();
        it->setIcon(ApplInfos.ShowIcons && !image.isNull() ? QIcon(QPixmap::fromImage(image)) : QIcon());
    }
    viewport()->update();
}

Qt::CheckState TApplicationCheckListBox::State(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->checkState() : Qt::Unchecked;
}

void TApplicationCheckListBox::SetState(int row, Qt::CheckState state)
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    if (QListWidgetItem *it = item(row))
        it->setCheckState(state);
}

bool TApplicationCheckListBox::ItemEnabled(int row) const
{
    const QListWidgetItem *it = item(row);
    return it && (it->flags() & Qt::ItemIsEnabled);
}

void TApplicationCheckListBox::SetItemEnabled(int row, bool enabled)
{
    if (QListWidgetItem *it = item(row))
        it->setFlags(enabled ? it->flags() | Qt::ItemIsEnabled : it->flags() & ~Qt::ItemIsEnabled);
}

void TApplicationCheckListBox::SetAllChecked(bool checked)
{
    for (int i = 0; i < count(); ++i)
        SetChecked(i, checked);
}

TApplicationComboBox::TApplicationComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new QStyledItemDelegate(this));
}

void TApplicationComboBox::CreateItems()
{
    clear();
    if (ApplInfos.AutoUpdateItems)
        ApplInfos.UpdateItems();
    const int size = ApplInfos.SmallIcons ? TRegApplicationList::SmallIconSize : TRegApplicationList::LargeIconSize;
    setIconSize(QSize(size, size));
    const QList<QImage> &images = ApplInfos.SmallIcons ? ApplInfos.SmallImages : ApplInfos.LargeImages;
    for (int i = 0; i < ApplInfos.Captions.size(); ++i) {
        const QImage image = i < images.size() ? images[i] : QImage();
        addItem(ApplInfos.ShowIcons && !image.isNull() ? QIcon(QPixmap::fromImage(image)) : QIcon(), ApplInfos.Captions[i]);
        setItemData(i, QSize(-1, ApplInfos.RowHeight()), Qt::SizeHintRole);
    }
}

void TApplicationComboBox::showEvent(QShowEvent *event)
{
    if (!m_created) {
        m_created = true;
        CreateItems();
    }
    QComboBox::showEvent(event);
}

void TTovelApplicationComboBox::CreateItems()
{
    ApplInfos.SpecialEntries = {{EmptyCaption, QString(), IconSmallEmpty},
                                {QStringLiteral("Notiz"), QStringLiteral("qvtext"), IconSmallNote},
                                {QStringLiteral("Internet"), QStringLiteral("url"), IconSmallUrl},
                                {QStringLiteral("EMail"), QStringLiteral("email"), IconSmallEMail}};
    TApplicationComboBox::CreateItems();
}
