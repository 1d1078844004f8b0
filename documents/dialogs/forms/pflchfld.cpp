#include "documents/dialogs/forms/pflchfld.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/stringlist.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// A list whose selected entries are dragged onto its partner list (the
// other list of the dialog) and only there: within the list itself, or
// anywhere else, the drag ends without a change. The drag stays inside the
// dialog, so it is the list's own (the pointer held by the list), not one of
// the desktop's. Esc cancels it.
class TFieldListBox : public QListWidget
{
public:
    explicit TFieldListBox(QWidget *parent) : QListWidget(parent)
    {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setSortingEnabled(true);
        setDragEnabled(true);
    }

    QListWidget *Partner = nullptr;
    // The selected entries were dropped on the partner.
    std::function<void()> OnDroppedOnPartner;

protected:
    void startDrag(Qt::DropActions) override
    {
        if (count() == 0 || selectedItems().isEmpty())
            return;
        m_dragging = true;
        updateDragCursor(QCursor::pos());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging)
            updateDragCursor(event->globalPosition().toPoint());
        else
            QListWidget::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging) {
            QListWidget::mouseReleaseEvent(event);
            return;
        }
        const bool onPartner = overPartner(event->globalPosition().toPoint());
        endDrag();
        if (onPartner && OnDroppedOnPartner)
            OnDroppedOnPartner();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_dragging && event->key() == Qt::Key_Escape) {
            endDrag();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        endDrag();
        QListWidget::focusOutEvent(event);
    }

private:
    bool overPartner(const QPoint &screenPoint) const
    {
        // The partner lies in the same modal dialog: nothing else covers it.
        return Partner && Partner->isVisible() && Partner->rect().contains(Partner->mapFromGlobal(screenPoint));
    }
    void updateDragCursor(const QPoint &screenPoint)
    {
        viewport()->setCursor(overPartner(screenPoint) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    }
    void endDrag()
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        viewport()->unsetCursor();
        setState(NoState);
    }

    bool m_dragging = false;
};

} // namespace

TPflichtFeldForm::TPflichtFeldForm(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("PflichtFeldForm"));
    setWindowTitle(QStringLiteral("Pflichtfelder definieren"));
    auto *grid = new QGridLayout(this);
    auto *src = new TFieldListBox(this);
    auto *dst = new TFieldListBox(this);
    src->setObjectName(QStringLiteral("SrcList"));
    dst->setObjectName(QStringLiteral("DstList"));
    src->Partner = dst;
    dst->Partner = src;
    src->OnDroppedOnPartner = [this] { move(*SrcList, *DstList); };
    dst->OnDroppedOnPartner = [this] { move(*DstList, *SrcList); };
    SrcList = src;
    DstList = dst;
    IncludeBtn = new QPushButton(QStringLiteral(">"), this);
    IncAllBtn = new QPushButton(QStringLiteral(">>"), this);
    ExcludeBtn = new QPushButton(QStringLiteral("<"), this);
    ExAllBtn = new QPushButton(QStringLiteral("<<"), this);
    auto *middle = new QVBoxLayout();
    middle->addStretch();
    for (QPushButton *b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        middle->addWidget(b);
    middle->addStretch();
    SortierenCheckBox = new QCheckBox(QStringLiteral("Listen Sortieren"), this);
    SortierenCheckBox->setChecked(true);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setDefault(true);
    AbbruchBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    HilfeBtn = new QPushButton(QStringLiteral("&Überblick"), this);
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(SortierenCheckBox);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(AbbruchBtn);
    buttons->addWidget(HilfeBtn);
    grid->addWidget(new QLabel(QStringLiteral("Verfügbare Datenfelder:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Pflichtfelder:"), this), 0, 2);
    grid->addWidget(SrcList, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(DstList, 1, 2);
    grid->addLayout(buttons, 2, 0, 1, 3);

    // The mandatory fields as the file names them (also names that are gone),
    // then every other field that can be one.
    TStringList required;
    try {
        if (FileExists(RequiredFieldsFilePath()))
            required.LoadFromFile(RequiredFieldsFilePath());
    } catch (const Exception &) {
        required.Clear();   // an unreadable list is an empty one
    }
    QStringList names;
    for (const QString &line : required.toQStringList())
        if (!line.trimmed().isEmpty() && !names.contains(line.trimmed(), Qt::CaseInsensitive))
            names << line.trimmed();
    DstList->addItems(names);
    TQuery &doc = m_dm.DokSQL;
    for (int i = 0; doc.Active() && i < doc.FieldCount(); ++i) {
        const QString name = doc.Fields(i)->FieldName();
        if (IsSystemDocumentField(name) || name.compare(QLatin1String("APPLNAME"), Qt::CaseInsensitive) == 0
            || names.contains(name, Qt::CaseInsensitive))
            continue;
        SrcList->addItem(name);
    }
    connect(IncludeBtn, &QPushButton::clicked, this, [this] { move(*SrcList, *DstList); });
    connect(ExcludeBtn, &QPushButton::clicked, this, [this] { move(*DstList, *SrcList); });
    connect(IncAllBtn, &QPushButton::clicked, this, [this] { moveAll(*SrcList, *DstList); });
    connect(ExAllBtn, &QPushButton::clicked, this, [this] { moveAll(*DstList, *SrcList); });
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { move(*SrcList, *DstList); });
    connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { move(*DstList, *SrcList); });
    connect(SortierenCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        SrcList->setSortingEnabled(on);
        DstList->setSortingEnabled(on);
    });
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        if (Save())
            done(mrOk);
    });
    connect(AbbruchBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(HilfeBtn, &QPushButton::clicked, this, [] { ShowHelpContext(1004); });
    updateButtons();
}

void TPflichtFeldForm::move(QListWidget &from, QListWidget &to)
{
    const QList<QListWidgetItem *> selected = from.selectedItems();
    int first = from.count();
    for (QListWidgetItem *item : selected)
        first = qMin(first, from.row(item));
    for (QListWidgetItem *item : selected)
        to.addItem(from.takeItem(from.row(item)));
    from.setFocus();
    if (from.count() > 0) {
        const int row = selected.isEmpty() ? 0 : qMin(first, from.count() - 1);
        from.setCurrentRow(row);
    }
    updateButtons();
}

void TPflichtFeldForm::moveAll(QListWidget &from, QListWidget &to)
{
    while (from.count() > 0)
        to.addItem(from.takeItem(0));
    updateButtons();
}

void TPflichtFeldForm::updateButtons()
{
    IncludeBtn->setEnabled(SrcList->count() > 0);
    IncAllBtn->setEnabled(SrcList->count() > 0);
    ExcludeBtn->setEnabled(DstList->count() > 0);
    ExAllBtn->setEnabled(DstList->count() > 0);
}

bool TPflichtFeldForm::Save()
{
    TStringList lines;
    for (int i = 0; i < DstList->count(); ++i)
        lines.Add(DstList->item(i)->text());
    const QString file = RequiredFieldsFilePath();
    try {
        lines.SaveToFile(file);
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    m_dm.RequiredFieldList = lines.Text().toUtf8();
    return true;
}
