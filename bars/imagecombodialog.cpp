// The image combo's chooser dialog: its rows in a list box that the combo
// draws and measures, OK and Cancel.
#include "bars/barchooserdialog.h"
#include "bars/barimagecombo.h"
#include "bars/bartypes.h"
#include "platform/dialogs/dialoghook.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// Rows drawn and measured by the combo on the list box's painter.
class ComboRowDelegate : public QStyledItemDelegate
{
public:
    ComboRowDelegate(TuxBarImageCombo *combo, QObject *parent) : QStyledItemDelegate(parent), m_combo(combo) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TCanvas canvas(painter);
        TCanvas *saved = m_combo->DrawingCanvas;
        m_combo->DrawingCanvas = &canvas;
        // As the drop-down list draws its rows: the selected one highlighted and focused.
        const bool sel = option.state & QStyle::State_Selected;
        canvas.Font.Assign(TFont::fromQFont(option.font));
        canvas.Brush.SetColor(sel ? clHighlight : clWindow);
        canvas.Font.SetColor(sel ? clHighlightText : clWindowText);
        canvas.SetTextColor(sel ? clHighlightText : clWindowText);
        const TOwnerDrawState state = sel ? (odSelected | odFocused) : 0;
        const QRect r = option.rect;
        m_combo->DrawItem(index.row(), TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), state);
        m_combo->DrawingCanvas = saved;
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(option.rect.width(), std::max(1, m_combo->GetItemHeight(index.row())));
    }

private:
    TuxBarImageCombo *m_combo;
};

} // namespace

void TuxBarImageCombo::DoClick()
{
    if (OnClick || ReadOnly) {
        TuxBarCustomCombo::DoClick();
        return;
    }
    TuxBarChooserDialog dialog(BarManager(), uxBarResString(39458), false, 39453, 39454);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstImages"));
    list->setItemDelegate(new ComboRowDelegate(this, list));
    list->setUniformItemSizes(false);
    list->addItems(Items());
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&](QListWidgetItem *) { dialog.accept(); });
    if (ItemIndex() >= 0 && ItemIndex() < list->count())
        list->setCurrentRow(ItemIndex());

    const QFontMetrics fm(dialog.font());
    const int th = fm.height() * 5 / 3;
    const int u = th / 4, bw = 12 * fm.horizontalAdvance(u'0'), bh = th;
    const int rows = std::min<int>(int(Items().size()), DropDownCount);
    const int rowHeight = Items().isEmpty() ? fm.height() : std::max(1, GetItemHeight(0));
    const int lh = std::max(rowHeight * rows + 2 * list->frameWidth(), u + 2 * bh);
    // The rows as wide as in the drop-down list (its frame is the list box's own).
    const int lw = std::max(40, GetDropDownWidth() - 4 + 2 * list->frameWidth());
    list->setGeometry(u, u, lw, lh);
    dialog.OkButton->setGeometry(lw + 2 * u, u, bw, bh);
    dialog.CancelButton->setGeometry(lw + 2 * u, 2 * u + bh, bw, bh);
    dialog.SetClientSize(lw + bw + 3 * u, lh + 2 * u);
    if (ShowModal(dialog) == mrOk)
        SetItemIndex(list->currentRow());
}
