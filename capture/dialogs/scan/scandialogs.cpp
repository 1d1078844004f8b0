#include "capture/dialogs/scan/scandialogs.h"

#include "capture/dialogs/scan/scanstatus.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/shell/messagecatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <limits>
#include <vector>

// ---------------------------------------------------------------------------
// The choice of the scanner

TScanSourceDialog::TScanSourceDialog(const SANE_Device *const *devices, const QString &current, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanSourceDialog"));
    setWindowTitle(QStringLiteral("Quelle wählen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Quellen:"), this));
    ListSources = new QListWidget(this);
    ListSources->setObjectName(QStringLiteral("ListSources"));
    layout->addWidget(ListSources);
    for (int i = 0; devices && devices[i]; ++i) {
        const SANE_Device *d = devices[i];
        const QString name = QString::fromLocal8Bit(d->name);
        auto *item = new QListWidgetItem(QStringLiteral("%1 %2 (%3)").arg(QString::fromLocal8Bit(d->vendor),
                                                                         QString::fromLocal8Bit(d->model), name),
                                         ListSources);
        item->setData(Qt::UserRole, name);
        if (name == current || (current.isEmpty() && i == 0))
            ListSources->setCurrentItem(item);
    }
    if (!ListSources->currentItem() && ListSources->count() > 0)
        ListSources->setCurrentRow(0);
    if (ListSources->count() == 0)
        layout->addWidget(new QLabel(QStringLiteral("Es wurde kein Scanner gefunden."), this));
    Buttons = new QDialogButtonBox(this);
    QPushButton *select = Buttons->addButton(QStringLiteral("Auswählen"), QDialogButtonBox::AcceptRole);
    select->setObjectName(QStringLiteral("BtnSelect"));
    select->setEnabled(ListSources->count() > 0);
    Buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnCancel"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ListSources, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(Buttons);
    resize(420, 260);
}

QString TScanSourceDialog::SelectedDevice() const
{
    const QListWidgetItem *item = ListSources->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// ---------------------------------------------------------------------------
// The scanner's options

namespace {

QString scanUnitSuffix(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL: return QStringLiteral(" Pixel");
    case SANE_UNIT_BIT: return QStringLiteral(" Bit");
    case SANE_UNIT_MM: return QStringLiteral(" mm");
    case SANE_UNIT_DPI: return QStringLiteral(" dpi");
    case SANE_UNIT_PERCENT: return QStringLiteral(" %");
    case SANE_UNIT_MICROSECOND: return QStringLiteral(" µs");
    default: return QString();
    }
}

// The drivers' texts in German, from their own catalogue where it has them.
QString scanOptionText(SANE_String_Const text)
{
    return text ? shell::TMessageCatalogue::scannerGerman().translate(QByteArray(text)) : QString();
}

} // namespace

TScanOptionsDialog::TScanOptionsDialog(const shell::SaneApi &api, SANE_Handle device, const QString &deviceTitle, QWidget *parent)
    : QDialog(parent), m_api(api), m_device(device)
{
    setObjectName(QStringLiteral("ScanOptionsDialog"));
    setWindowTitle(QStringLiteral("Scanner: ") + deviceTitle);
    auto *layout = new QVBoxLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    layout->addWidget(m_scroll);
    Buttons = new QDialogButtonBox(this);
    Buttons->addButton(QStringLiteral("Scannen"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BtnScan"));
    Buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnCancel"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(Buttons);
    build();
    resize(520, 560);
}

void TScanOptionsDialog::setOption(int index, void *value)
{
    SANE_Int info = 0;
    const SANE_Status status = m_api.controlOption(m_device, index, SANE_ACTION_SET_VALUE, value, &info);
    if (status != SANE_STATUS_GOOD) {
        const SANE_Option_Descriptor *d = m_api.getOptionDescriptor(m_device, index);
        m_lastError = QStringLiteral("Die Einstellung \"%1\" wurde nicht übernommen: %2")
                          .arg(d ? scanOptionText(d->title) : QString::number(index), ScanStatusText(status));
        MessageDlg(m_lastError, mtWarning, TMsgDlgButtons{mbOK}, 0);
    }
    // Other options may have changed with it (their range, whether they
    // apply): the page is built again once the signal has returned.
    QTimer::singleShot(0, this, [this] { build(); });
}

void TScanOptionsDialog::build()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    SANE_Int count = 0;
    if (m_api.controlOption(m_device, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        count = 0;
    for (int i = 1; i < count && i < 1000; ++i) {
        const SANE_Option_Descriptor *d = m_api.getOptionDescriptor(m_device, i);
        if (!d)
            continue;
        if (d->type == SANE_TYPE_GROUP) {
            auto *heading = new QLabel(QStringLiteral("<b>%1</b>").arg(scanOptionText(d->title).toHtmlEscaped()), page);
            form->addRow(heading);
            continue;
        }
        if (!SANE_OPTION_IS_ACTIVE(d->cap) || !d->name)
            continue;
        const bool settable = SANE_OPTION_IS_SETTABLE(d->cap);
        const QString name = QString::fromUtf8(d->name);
        const QString title = scanOptionText(d->title);
        QWidget *editor = nullptr;
        if (d->type == SANE_TYPE_BUTTON) {
            auto *button = new QPushButton(title, page);
            connect(button, &QPushButton::clicked, this, [this, i] { setOption(i, nullptr); });
            editor = button;
        } else {
            if (!(d->cap & SANE_CAP_SOFT_DETECT) || d->size <= 0)
                continue;
            std::vector<char> value(size_t(d->size) + 1, 0);
            if (m_api.controlOption(m_device, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
                continue;
            const bool single = d->type == SANE_TYPE_STRING || d->size == SANE_Int(sizeof(SANE_Word));
            if (!single)
                continue;   // vectors (gamma tables) are the scanner's own business
            SANE_Word word;
            std::memcpy(&word, value.data(), sizeof word);
            switch (d->type) {
            case SANE_TYPE_BOOL: {
                auto *box = new QCheckBox(page);
                box->setChecked(word != 0);
                connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
                    SANE_Word w = on ? SANE_TRUE : SANE_FALSE;
                    setOption(i, &w);
                });
                editor = box;
                break;
            }
            case SANE_TYPE_INT:
            case SANE_TYPE_FIXED: {
                const bool fixed = d->type == SANE_TYPE_FIXED;
                const auto toDouble = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
                if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                    auto *combo = new QComboBox(page);
                    const SANE_Word *list = d->constraint.word_list;
                    for (int k = 1; k <= list[0]; ++k) {
                        combo->addItem(QString::number(toDouble(list[k])) + scanUnitSuffix(d->unit), list[k]);
                        if (list[k] == word)
                            combo->setCurrentIndex(k - 1);
                    }
                    connect(combo, &QComboBox::activated, this, [this, i, combo](int k) {
                        SANE_Word w = combo->itemData(k).toInt();
                        setOption(i, &w);
                    });
                    editor = combo;
                } else if (fixed) {
                    auto *spin = new QDoubleSpinBox(page);
                    spin->setDecimals(1);
                    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                        spin->setRange(SANE_UNFIX(d->constraint.range->min), SANE_UNFIX(d->constraint.range->max));
                        if (d->constraint.range->quant)
                            spin->setSingleStep(SANE_UNFIX(d->constraint.range->quant));
                    } else {
                        spin->setRange(-32768, 32767);
                    }
                    spin->setValue(SANE_UNFIX(word));
                    spin->setSuffix(scanUnitSuffix(d->unit));
                    connect(spin, &QDoubleSpinBox::editingFinished, this, [this, i, spin] {
                        SANE_Word w = SANE_FIX(spin->value());
                        setOption(i, &w);
                    });
                    editor = spin;
                } else {
                    auto *spin = new QSpinBox(page);
                    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                        spin->setRange(d->constraint.range->min, d->constraint.range->max);
                        if (d->constraint.range->quant)
                            spin->setSingleStep(d->constraint.range->quant);
                    } else {
                        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                    }
                    spin->setValue(word);
                    spin->setSuffix(scanUnitSuffix(d->unit));
                    connect(spin, &QSpinBox::editingFinished, this, [this, i, spin] {
                        SANE_Word w = spin->value();
                        setOption(i, &w);
                    });
                    editor = spin;
                }
                break;
            }
            case SANE_TYPE_STRING: {
                const QString current = QString::fromUtf8(value.data());
                if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
                    auto *combo = new QComboBox(page);
                    // Shown in German, set as the driver names it.
                    for (int k = 0; d->constraint.string_list[k]; ++k) {
                        const QString entry = QString::fromUtf8(d->constraint.string_list[k]);
                        combo->addItem(scanOptionText(d->constraint.string_list[k]), entry);
                        if (entry == current)
                            combo->setCurrentIndex(k);
                    }
                    const int size = d->size;
                    connect(combo, &QComboBox::activated, this, [this, i, combo, size](int k) {
                        QByteArray v = combo->itemData(k).toString().toUtf8().left(qMax(0, size - 1));
                        v.resize(size, '\0');
                        setOption(i, v.data());
                    });
                    editor = combo;
                } else {
                    auto *edit = new QLineEdit(current, page);
                    edit->setMaxLength(qMax(0, d->size - 1));
                    const int size = d->size;
                    connect(edit, &QLineEdit::editingFinished, this, [this, i, edit, size] {
                        QByteArray v = edit->text().toUtf8().left(qMax(0, size - 1));
                        v.resize(size, '\0');
                        setOption(i, v.data());
                    });
                    editor = edit;
                }
                break;
            }
            default:
                continue;
            }
        }
        editor->setObjectName(name);
        editor->setEnabled(settable);
        editor->setToolTip(scanOptionText(d->desc));
        if (d->type == SANE_TYPE_BUTTON)
            form->addRow(editor);
        else
            form->addRow(title + QLatin1Char(':'), editor);
    }
    const int scroll = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;
    m_scroll->setWidget(page);   // the previous page goes
    m_scroll->verticalScrollBar()->setValue(scroll);
}
