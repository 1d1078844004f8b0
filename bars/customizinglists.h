#pragma once
// The two owner-drawn lists of the customizing dialog. The bar list draws a
// classic check box left of each caption (inactive for bars that may not
// close); the command list draws each command as a sample of what it looks
// like on a bar: an edit field, a combo with its button, or a button with its
// glyph column, drop-down part and sub-menu mark.
#include "platform/widgets/canvas.h"
#include <QStyledItemDelegate>

class TuxBar;
class TuxBarItem;
class TuxBarManager;

// The object of a list entry (a bar or an item), kept in Qt::UserRole.
template <class T> T *EntryObject(const QModelIndex &index)
{
    return static_cast<T *>(index.data(Qt::UserRole).value<void *>());
}

class TuxBarCheckListDelegate : public QStyledItemDelegate
{
public:
    explicit TuxBarCheckListDelegate(QObject *parent) : QStyledItemDelegate(parent) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The check-box square of an entry's rectangle: as wide as the entry is high.
    static QRect CheckRect(const QRect &entry) { return QRect(entry.left(), entry.top(), entry.height(), entry.height()); }
    // Entries are as high as a "0" of the font plus 2.
    static int EntryHeight(const QFont &font);
};

class TuxBarCommandsDelegate : public QStyledItemDelegate
{
public:
    TuxBarCommandsDelegate(TuxBarManager *manager, QObject *parent) : QStyledItemDelegate(parent), m_manager(manager) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static constexpr int kEntryHeight = 22;

private:
    TuxBarManager *m_manager;
};

// Draws an item as its sample in the command list.
void DrawCommandSample(TCanvas &dc, const TRect &rect, TuxBarItem *item, const TuxBarManager *manager, bool selected);
