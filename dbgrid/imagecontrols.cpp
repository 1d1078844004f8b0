// The image list box and the image combo box.
#include "dbgrid/imagecontrols.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>

// ---- item entries --------------------------------------------------------------------------------

int TuxImageItemData::GetImageIndex(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return -1;
    const QString &entry = m_entries[index];
    const qsizetype comma = entry.indexOf(u',');
    if (comma < 0)
        return -1;
    bool ok = false;
    const int image = entry.left(comma).trimmed().toInt(&ok);
    return ok ? image : -1;
}

QString TuxImageItemData::GetItemValue(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QString();
    const QString &entry = m_entries[index];
    const qsizetype comma = entry.indexOf(u',');
    return comma < 0 ? QString() : entry.mid(comma + 1, 1000);
}

bool TuxImageItemData::SetImageIndex(int index, int imageIndex)
{
    if (index < 0 || index >= m_entries.size() || GetImageIndex(index) == imageIndex)
        return false;
    m_entries[index] = QString::number(imageIndex) + u',' + GetItemValue(index);
    return true;
}

void TuxImageItemData::Inserted(int index)
{
    if (index < 0 || index > m_entries.size())
        m_entries.append(QString());
    else
        m_entries.insert(index, QString());
}

void TuxImageItemData::Deleted(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

// ---- shared settings -----------------------------------------------------------------------------

TuxImageControlSettings::TuxImageControlSettings()
{
    m_link.OnChange = [this](TImageList &) { itemsChanged(); };
    m_link.OnFree = [this](TImageList &) {
        m_imageList = nullptr;
        itemsChanged();
    };
}

void TuxImageControlSettings::SetImageList(TImageList *list)
{
    if (m_imageList == list)
        return;
    if (m_imageList)
        m_imageList->UnRegisterChanges(&m_link);
    m_imageList = list;
    if (list)
        list->RegisterChanges(&m_link);
    itemsChanged();
}

void TuxImageControlSettings::SetItemHeight(int value)
{
    const int height = value > 9 ? value : 0;
    if (height == m_itemHeight)
        return;
    m_itemHeight = height;
    itemsChanged();
}

void TuxImageControlSettings::SetImageIndex(int index, int imageIndex)
{
    if (m_data.SetImageIndex(index, imageIndex))
        itemsChanged();
}

void TuxImageControlSettings::SetSaveStrings(const QStringList &entries)
{
    m_data.SetEntries(entries);
    itemsChanged();
}

int TuxImageControlSettings::computeItemHeight(int fontHeight) const
{
    if (m_itemHeight >= 10)
        return m_itemHeight;
    int height = fontHeight;
    if (m_imageList && m_imageList->Height() > height)
        height = m_imageList->Height();
    return height + 2;
}

TRect TuxImageControlSettings::ImageRect(const TRect &item, bool listBox) const
{
    if (!m_imageList || m_imageList->Height() <= 0)
        return TRect();
    const int w = (item.Height() - 2) * m_imageList->Width() / m_imageList->Height();
    if (ImageAlign == uxliRight)
        return TRect(item.right - w - 2, item.top + 1, item.right - 1, item.bottom - 1);
    return TRect(listBox ? item.left + 1 : item.left - 1, item.top + 1, item.left + w + 2, item.bottom - 1);
}

bool TuxImageControlSettings::HasImage(int index) const
{
    const int image = GetImageIndex(index);
    return m_imageList && image >= 0 && image < m_imageList->Count();
}

void TuxImageControlSettings::assignSettings(const TuxImageControlSettings &source)
{
    m_imageList = source.m_imageList;   // the reference only, as the original control did
    if (m_imageList)
        m_imageList->RegisterChanges(&m_link);
    m_data = source.m_data;
    ImageAlign = source.ImageAlign;
    Alignment = source.Alignment;
    MultiLines = source.MultiLines;
    VertAlignment = source.VertAlignment;
}

// ---- painting --------------------------------------------------------------------------------------

namespace {

// Paints an item: the image stretched into its rectangle, the text beside it.
class ImageItemDelegate : public QStyledItemDelegate
{
public:
    ImageItemDelegate(TuxImageControlSettings &settings, bool listBox, QObject *parent)
        : QStyledItemDelegate(parent), m_settings(settings), m_listBox(listBox)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_height);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const TRect item(option.rect.left(), option.rect.top(), option.rect.right() + 1, option.rect.bottom() + 1);
        TRect text(item.left, item.top + 1, item.right, item.bottom - 1);
        const int row = index.row();
        if (TImageList *images = m_settings.ImageList()) {
            const TRect image = m_settings.ImageRect(item, m_listBox);
            if (m_settings.ImageAlign == uxliLeft)
                text.left = image.right;
            else
                text.right = image.left;
            if (m_settings.HasImage(row)) {
                const QRect target(image.left + 1, image.top + 1, image.Width() - 2, image.Height() - 2);
                painter->drawImage(target, images->Image(m_settings.GetImageIndex(row)));
            }
        }
        int flags = Qt::TextExpandTabs;
        flags |= m_settings.Alignment == taRightJustify ? Qt::AlignRight
                 : m_settings.Alignment == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
        if (m_settings.MultiLines)
            flags |= Qt::TextWordWrap | Qt::AlignTop;
        else
            flags |= m_settings.VertAlignment == tvaTop      ? Qt::AlignTop
                     : m_settings.VertAlignment == tvaBottom ? Qt::AlignBottom
                                                             : Qt::AlignVCenter;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(text.left + 1, text.top, text.Width() - 2, text.Height()), flags,
                          index.data(Qt::DisplayRole).toString());
    }

    void setHeight(int height) { m_height = height; }

private:
    TuxImageControlSettings &m_settings;
    bool m_listBox;
    int m_height = 18;
};

} // namespace

// ---- combo box -------------------------------------------------------------------------------------

TuxCustomImageComboBox::TuxCustomImageComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new ImageItemDelegate(*this, false, this));
    itemsChanged();
}

int TuxCustomImageComboBox::AddItem(const QString &text)
{
    m_items.append(text);
    m_data.Added();
    addItem(text);
    return int(m_items.size()) - 1;
}

void TuxCustomImageComboBox::InsertItem(int index, const QString &text)
{
    if (index < 0 || index > m_items.size()) {
        AddItem(text);
        return;
    }
    m_items.insert(index, text);
    m_data.Inserted(index);
    insertItem(index, text);
}

void TuxCustomImageComboBox::DeleteItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    m_data.Deleted(index);
    removeItem(index);
}

void TuxCustomImageComboBox::SetItemText(int index, const QString &text)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index] = text;
    setItemText(index, text);
}

void TuxCustomImageComboBox::SetItems(const QStringList &items)
{
    ClearItems();
    for (const QString &text : items)
        AddItem(text);
}

void TuxCustomImageComboBox::ClearItems()
{
    while (!m_items.isEmpty())
        DeleteItem(int(m_items.size()) - 1);
}

void TuxCustomImageComboBox::RecreateWnd()
{
    const int current = currentIndex();
    clear();
    addItems(m_items);
    setCurrentIndex(current);
    itemsChanged();
}

void TuxCustomImageComboBox::Assign(const TuxCustomImageComboBox &source)
{
    assignSettings(source);
    const QStringList entries = source.m_data.Entries();
    SetItems(source.m_items);
    m_data.SetEntries(entries);
    setFont(source.font());
    itemsChanged();
}

void TuxCustomImageComboBox::itemsChanged()
{
    m_currentHeight = computeItemHeight(QFontMetrics(font()).height());
    if (auto *delegate = dynamic_cast<ImageItemDelegate *>(itemDelegate()))
        delegate->setHeight(m_currentHeight);
    update();
}

void TuxCustomImageComboBox::changeEvent(QEvent *e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        itemsChanged();
}

// ---- list box ---------------------------------------------------------------------------------------

TuxCustomImageListBox::TuxCustomImageListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new ImageItemDelegate(*this, true, this));
    itemsChanged();
}

int TuxCustomImageListBox::AddItem(const QString &text)
{
    m_data.Added();
    addItem(text);
    return count() - 1;
}

void TuxCustomImageListBox::InsertItem(int index, const QString &text)
{
    if (index < 0 || index > count()) {
        AddItem(text);
        return;
    }
    m_data.Inserted(index);
    insertItem(index, text);
}

void TuxCustomImageListBox::DeleteItem(int index)
{
    if (index < 0 || index >= count())
        return;
    m_data.Deleted(index);
    delete takeItem(index);
}

void TuxCustomImageListBox::SetItemText(int index, const QString &text)
{
    if (QListWidgetItem *it = item(index))
        it->setText(text);
}

QStringList TuxCustomImageListBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << item(i)->text();
    return items;
}

void TuxCustomImageListBox::ClearItems()
{
    while (count() > 0)
        DeleteItem(count() - 1);
}

void TuxCustomImageListBox::RecreateWnd()
{
    const QStringList items = Items();
    clear();
    addItems(items);
    itemsChanged();
}

void TuxCustomImageListBox::itemsChanged()
{
    m_currentHeight = computeItemHeight(QFontMetrics(font()).height());
    if (auto *delegate = dynamic_cast<ImageItemDelegate *>(itemDelegate()))
        delegate->setHeight(m_currentHeight);
    doItemsLayout();
    viewport()->update();
}

void TuxCustomImageListBox::changeEvent(QEvent *e)
{
    QListWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        itemsChanged();
}
