#include "bars/customizingform.h"
#include "bars/customizinglists.h"
#include "bars/bar.h"
#include "bars/baritem.h"
#include "bars/barmanager.h"
#include "bars/designcopy.h"
#include "bars/barhelpers.h"
#include "bars/toolbar.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/widgets/screenhelpers.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/uierror.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPushButton *namedButton(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

QCheckBox *namedCheck(const QString &name, const QString &text, bool checked)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

} // namespace

TuxBarCustomizingForm::TuxBarCustomizingForm(TuxBarManager *m)
    : QDialog(m->Owner(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_manager(m)
{
    setObjectName(QStringLiteral("uxBarCustomizingForm"));
    setWindowTitle(QStringLiteral("Anpassen"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont f = font();
    f.setFamily(m->Font().Name());
    setFont(f);
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(toolbarsPage(), QStringLiteral(" Symbolleisten "));
    m_pages->addTab(commandsPage(), QStringLiteral(" Befehle "));
    m_pages->addTab(optionsPage(), QStringLiteral(" Optionen "));
    auto *close = namedButton(QStringLiteral("BClose"), QStringLiteral("Schließen"));
    close->setDefault(true);
    close->setFixedWidth(fontMetrics().horizontalAdvance(StripAccelerators(close->text())) + 49);
    connect(close, &QPushButton::clicked, this, [this] { GuardedCall([this] { m_manager->SetCustomizingMode(false); }); });
    m_help = namedButton(QStringLiteral("BHelp"), QStringLiteral("&Hilfe"));
    connect(m_help, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            if (m_manager->OnHelpButtonClick)
                m_manager->OnHelpButtonClick(m_manager);
            if (m_manager->HelpContext != 0)
                ShowHelpContext(m_manager->HelpContext);
        });
    });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_help);
    bottom->addStretch();
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(bottom);
    resize(366, 310);
    // The bars of the stored design come first; a form without design has none.
    try {
        if (const std::unique_ptr<TDesignCopy> copy = m->LoadDesignCopy())
            m_designBars = copy->manager->Bars()->Count();
    } catch (const std::exception &) {
        m_designBars = 0;
    }
    RefreshBars();
    fillCategories();
    RefreshCommands();
    RefreshHelpButton();
}

bool TuxBarCustomizingForm::FromDesign(const TuxBar *bar) const
{
    return bar && m_manager->Bars()->IndexOf(const_cast<TuxBar *>(bar)) < m_designBars;
}

void TuxBarCustomizingForm::updateButtons()
{
    TuxBar *bar = selectedBar();
    // Bars of the design keep their names and stay; a user's bars can go.
    const bool rename = bar && !FromDesign(bar);
    m_rename->setEnabled(rename);
    m_delete->setEnabled(rename && bar->CanClose());
    m_reset->setEnabled(bar && FromDesign(bar) && bar->AllowReset);
}

QWidget *TuxBarCustomizingForm::toolbarsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *label = new QLabel(QStringLiteral("&Symbolleisten:"));
    label->setObjectName(QStringLiteral("LabelToobars"));
    m_bars = new QListWidget;
    m_bars->setObjectName(QStringLiteral("BarList"));
    m_bars->setItemDelegate(new TuxBarCheckListDelegate(m_bars));
    m_bars->setUniformItemSizes(true);
    // The list toggles the bars itself (press in the square, double-click, Space).
    m_bars->viewport()->installEventFilter(this);
    m_bars->installEventFilter(this);
    label->setBuddy(m_bars);
    connect(m_bars, &QListWidget::itemChanged, this, [this](QListWidgetItem *entry) {
        if (m_refreshing)
            return;
        auto *bar = static_cast<TuxBar *>(entry->data(Qt::UserRole).value<void *>());
        if (!bar->CanClose()) {
            // The main menu and bars that may not close keep their check.
            QScopedValueRollback<bool> refreshing(m_refreshing, true);
            entry->setCheckState(bar->Visible() ? Qt::Checked : Qt::Unchecked);
            Beep();
            return;
        }
        GuardedCall([&] {
            bar->SetVisible(entry->checkState() == Qt::Checked);
            m_manager->AlignDockSites();
        });
    });
    connect(m_bars, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    auto *buttons = new QVBoxLayout;
    auto add = [&](const QString &name, const QString &text, void (TuxBarCustomizingForm::*action)()) {
        QPushButton *b = namedButton(name, text);
        connect(b, &QPushButton::clicked, this, [this, action] { GuardedCall([&] { (this->*action)(); }); });
        buttons->addWidget(b);
        return b;
    };
    add(QStringLiteral("BBarNew"), QStringLiteral("&Neu..."), &TuxBarCustomizingForm::NewBar);
    m_rename = add(QStringLiteral("BBarRename"), QStringLiteral("&Umbenennen..."), &TuxBarCustomizingForm::RenameBar);
    m_delete = add(QStringLiteral("BBarDelete"), QStringLiteral("&Löschen"), &TuxBarCustomizingForm::DeleteBar);
    m_reset = add(QStringLiteral("BBarReset"), QStringLiteral("&Zurücksetzen..."), &TuxBarCustomizingForm::ResetBar);
    m_reset->setVisible(m_manager->AllowReset && !m_manager->Designing());
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(m_bars, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addLayout(row);
    return page;
}

QWidget *TuxBarCustomizingForm::commandsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *lc = new QLabel(QStringLiteral("&Kategorien:"));
    lc->setObjectName(QStringLiteral("LabelCategories"));
    m_categories = new QListWidget;
    m_categories->setObjectName(QStringLiteral("LCategories"));
    lc->setBuddy(m_categories);
    auto *lb = new QLabel(QStringLiteral("&Befehle:"));
    lb->setObjectName(QStringLiteral("LabelCommands"));
    m_commands = new QListWidget;
    m_commands->setObjectName(QStringLiteral("CommandList"));
    m_commands->setItemDelegate(new TuxBarCommandsDelegate(m_manager, m_commands));
    m_commands->setUniformItemSizes(true);
    lb->setBuddy(m_commands);
    // Commands are dragged from the list onto the bars.
    m_commands->viewport()->installEventFilter(this);
    m_commands->installEventFilter(this);
    m_description = new QLabel;
    m_description->setObjectName(QStringLiteral("DescriptionLabel"));
    m_description->setWordWrap(true);
    connect(m_categories, &QListWidget::currentRowChanged, this, [this] { RefreshCommands(); });
    connect(m_commands, &QListWidget::currentRowChanged, this, [this](int row) {
        TuxBarItem *item = CommandAt(row);
        if (item && !m_refreshing)
            m_manager->SetSelectedItem(nullptr);
        m_description->setText(item ? item->Description() : QString());
    });
    auto *grid = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(lc);
    left->addWidget(m_categories);
    auto *right = new QVBoxLayout;
    right->addWidget(lb);
    right->addWidget(m_commands);
    grid->addLayout(left);
    grid->addLayout(right);
    auto *ld = new QLabel(QStringLiteral("Beschreibung "));
    ld->setObjectName(QStringLiteral("LabelDescription"));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid, 1);
    layout->addWidget(ld);
    layout->addWidget(m_description);
    return page;
}

QWidget *TuxBarCustomizingForm::optionsPage()
{
    TuxBarManager *m = m_manager;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *layout = new QVBoxLayout(page);
    auto bind = [this, layout](QCheckBox *c, std::function<void(bool)> set) {
        connect(c, &QCheckBox::toggled, this, [this, set](bool on) {
            if (!m_refreshing)
                GuardedCall([&] { set(on); });
        });
        layout->addWidget(c);
    };
    // A check box usable only while another one is checked.
    auto follows = [this](QCheckBox *follower, QCheckBox *leader) {
        follower->setEnabled(leader->isChecked());
        connect(leader, &QCheckBox::toggled, follower, &QCheckBox::setEnabled);
    };
    if (m->Style() == bmsEnhanced) {
        auto *title = new QLabel(QStringLiteral("Personalisierte Menüs und Symbolleisten "));
        title->setObjectName(QStringLiteral("Label3"));
        layout->addWidget(title);
        QCheckBox *recent = namedCheck(QStringLiteral("CBMenusShowRecentItemsFirst"),
                                       QStringLiteral("&Menüs zeigen zuletzt verwendete Befehle zuerst an"),
                                       m->MenusShowRecentItemsFirst());
        bind(recent, [m](bool on) { m->SetMenusShowRecentItemsFirst(on); });
        m_recentFirst = recent;
        QCheckBox *delay = namedCheck(QStringLiteral("CBShowFullMenusAfterDelay"),
                                      QStringLiteral("Nach kurzer &Verzögerung vollständige Menüs anzeigen"),
                                      m->ShowFullMenusAfterDelay());
        bind(delay, [m](bool on) { m->SetShowFullMenusAfterDelay(on); });
        m_fullAfterDelay = delay;
        follows(delay, recent);
        auto *reset = namedButton(QStringLiteral("BResetUsageData"), QStringLiteral("&Zurücksetzen"));
        reset->setFixedWidth(reset->fontMetrics().horizontalAdvance(reset->text()) + 17);
        connect(reset, &QPushButton::clicked, this, [m] { GuardedCall([m] { m->ConfirmResetUsageData(); }); });
        layout->addWidget(reset, 0, Qt::AlignLeft);
        auto *more = new QLabel(QStringLiteral("Weitere "));
        more->setObjectName(QStringLiteral("Label2"));
        layout->addWidget(more);
    }
    const QString suffix = m->Style() == bmsEnhanced ? QStringLiteral("Ex") : QString();
    m_largeIcons = namedCheck(QStringLiteral("CBLargeIcons") + suffix, QStringLiteral("&Große Symbole"), m->LargeIcons());
    bind(m_largeIcons, [m](bool on) { m->SetLargeIcons(on); });
    QCheckBox *hint = namedCheck(QStringLiteral("CBHint1") + suffix,
                                 QStringLiteral("&Kurzhilfe (Quickinfo) auf Symbolleisten anzeigen"), m->ShowHint());
    bind(hint, [m](bool on) { m->SetShowHint(on); });
    QCheckBox *shortcut = namedCheck(QStringLiteral("CBHint2") + suffix,
                                     QStringLiteral("&Tastenkombinationen in Kurzhilfe anzeigen"), m->ShowShortCutInHint());
    bind(shortcut, [m](bool on) { m->SetShowShortCutInHint(on); });
    m_hint = hint;
    m_shortCutInHint = shortcut;
    if (m->Style() == bmsEnhanced)
        follows(shortcut, hint);
    auto *label = new QLabel(QStringLiteral("Menü&animation:"));
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("ComboBoxMenuAnimations") + suffix);
    combo->addItems({QStringLiteral("(Keine)"), QStringLiteral("Abwechselnd"), QStringLiteral("Entfalten"),
                     QStringLiteral("Abrollen")});
    combo->setCurrentIndex(int(m->MenuAnimations()));
    // As wide as the widest entry in the manager's font and the button.
    {
        const QFontMetrics fm(m->Font().toQFont());
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
        combo->setFixedWidth(widest + 54);
    }
    m_animations = combo;
    label->setBuddy(combo);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, m](int i) {
        if (!m_refreshing)
            GuardedCall([&] { m->SetMenuAnimations(TuxBarMenuAnimations(i)); });
    });
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(combo);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

void TuxBarCustomizingForm::RefreshBars()
{
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    TuxBar *keep = selectedBar();
    m_bars->clear();
    int firstVisible = -1;
    for (int i = 0; i < m_manager->Bars()->Count(); ++i) {
        TuxBar *bar = m_manager->Bars()->GetItem(i);
        if (bar->Hidden)
            continue;
        auto *entry = new QListWidgetItem(bar->Caption(), m_bars);
        entry->setData(Qt::UserRole, QVariant::fromValue<void *>(bar));
        entry->setFlags(entry->flags() & ~Qt::ItemIsUserCheckable);
        entry->setCheckState(bar->Visible() ? Qt::Checked : Qt::Unchecked);
        if (firstVisible < 0 && bar->Visible())
            firstVisible = m_bars->count() - 1;
        if (bar == keep)
            m_bars->setCurrentItem(entry);
    }
    if (!m_bars->currentItem() && firstVisible >= 0)
        m_bars->setCurrentRow(firstVisible);
    updateButtons();
}

void TuxBarCustomizingForm::fillCategories()
{
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_categories->clear();
    // Only the categories the user may see.
    for (int c = 0; c < m_manager->Categories().Count(); ++c)
        if (m_manager->GetCategoryVisible(c)) {
            auto *entry = new QListWidgetItem(m_manager->Categories()[c], m_categories);
            entry->setData(Qt::UserRole, c);
        }
    if (m_categories->count() > 0)
        m_categories->setCurrentRow(0);
}

void TuxBarCustomizingForm::RefreshCommands()
{
    const int keep = m_commands->currentRow();
    {
        QScopedValueRollback<bool> refreshing(m_refreshing, true);
        m_commands->clear();
    }
    QListWidgetItem *cat = m_categories->currentItem();
    if (!cat)
        return;
    std::vector<TuxBarItem *> items;
    m_manager->GetShownItemsByCategory(cat->data(Qt::UserRole).toInt(), items);
    {
        QScopedValueRollback<bool> refreshing(m_refreshing, true);
        for (TuxBarItem *item : items) {
            auto *entry = new QListWidgetItem(item->GetPlainCaption(), m_commands);
            entry->setData(Qt::UserRole, QVariant::fromValue<void *>(item));
        }
        if (keep >= 0 && keep < m_commands->count())
            m_commands->setCurrentRow(keep);
    }
    if (m_commands->currentRow() < 0)
        m_description->clear();
}

void TuxBarCustomizingForm::SelectCommand(TuxBarItem *item)
{
    if (!item)
        return;
    for (int i = 0; i < m_categories->count(); ++i)
        if (m_categories->item(i)->data(Qt::UserRole).toInt() == item->Category()) {
            m_categories->setCurrentRow(i);
            break;
        }
    for (int row = 0; row < m_commands->count(); ++row)
        if (CommandAt(row) == item) {
            m_commands->setCurrentRow(row);
            break;
        }
}

void TuxBarCustomizingForm::RefreshOptions()
{
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    TuxBarManager *m = m_manager;
    if (m_recentFirst) {
        m_recentFirst->setChecked(m->MenusShowRecentItemsFirst());
        m_fullAfterDelay->setChecked(m->ShowFullMenusAfterDelay());
        m_fullAfterDelay->setEnabled(m_recentFirst->isChecked());
    }
    m_largeIcons->setChecked(m->LargeIcons());
    m_hint->setChecked(m->ShowHint());
    m_shortCutInHint->setChecked(m->ShowShortCutInHint());
    if (m->Style() == bmsEnhanced)
        m_shortCutInHint->setEnabled(m_hint->isChecked());
    m_animations->setCurrentIndex(int(m->MenuAnimations()));
}

void TuxBarCustomizingForm::RefreshHelpButton()
{
    const QImage &glyph = m_manager->HelpButtonGlyph();
    m_help->setIcon(glyph.isNull() ? QIcon() : QIcon(QPixmap::fromImage(glyph)));
    m_help->setVisible(m_manager->ShowHelpButton());
}

void TuxBarCustomizingForm::ToggleBar(int row)
{
    QListWidgetItem *entry = m_bars->item(row);
    if (!entry)
        return;
    auto *bar = static_cast<TuxBar *>(entry->data(Qt::UserRole).value<void *>());
    if (!bar->CanClose()) {
        Beep();
        return;
    }
    bar->SetVisible(!bar->Visible());
    m_manager->AlignDockSites();
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    entry->setCheckState(bar->Visible() ? Qt::Checked : Qt::Unchecked);
}

bool TuxBarCustomizingForm::barListEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() != Qt::LeftButton)
            return false;
        const QPoint at = me->position().toPoint();
        QListWidgetItem *entry = m_bars->itemAt(at);
        if (!entry)
            return false;
        const int row = m_bars->row(entry);
        // A press in the square toggles (a double-click there is a second
        // press); a double-click elsewhere on the entry toggles too.
        const bool inSquare = TuxBarCheckListDelegate::CheckRect(m_bars->visualItemRect(entry)).contains(at);
        if (inSquare || e->type() == QEvent::MouseButtonDblClick) {
            m_bars->setCurrentRow(row);
            GuardedCall([&] { ToggleBar(row); });
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space && m_bars->currentRow() >= 0) {
            GuardedCall([&] { ToggleBar(m_bars->currentRow()); });
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TuxBarCustomizingForm::commandListEvent(QEvent *e)
{
    // The list taking the focus without a selection selects its first entry.
    if (e->type() == QEvent::FocusIn && m_commands->currentRow() < 0 && m_commands->count() > 0)
        m_commands->setCurrentRow(0);
    return false;
}

bool TuxBarCustomizingForm::event(QEvent *e)
{
    // Coming back to the dialog shows the current page as things are now.
    if (e->type() == QEvent::WindowActivate && m_pages) {
        if (m_pages->currentIndex() == 0)
            RefreshBars();
        else if (m_pages->currentIndex() == 1)
            RefreshCommands();
        else
            RefreshOptions();
    }
    return QDialog::event(e);
}

TuxBarItem *TuxBarCustomizingForm::CommandAt(int row) const
{
    QListWidgetItem *entry = m_commands->item(row);
    return entry ? static_cast<TuxBarItem *>(entry->data(Qt::UserRole).value<void *>()) : nullptr;
}

TuxBar *TuxBarCustomizingForm::selectedBar() const
{
    QListWidgetItem *entry = m_bars ? m_bars->currentItem() : nullptr;
    return entry ? static_cast<TuxBar *>(entry->data(Qt::UserRole).value<void *>()) : nullptr;
}

void TuxBarCustomizingForm::NewBar()
{
    QString name = QStringLiteral("Neue Symbolleiste");
    if (!ShowNameDialog(name, QStringLiteral("Neue Symbolleiste")))
        return;
    TuxBar *bar = m_manager->Bars()->Add();
    bar->SetCaption(name);
    bar->SetDockingStyle(dsNone);
    // Left of the dialog, or right of it when there is no room on the left;
    // level with its top, but not above the work area.
    const QRect d = frameGeometry();
    const TRect work = GetWorkAreaAtPoint(TPoint(d.left(), d.top()));
    const int left = d.left() - 50;
    bar->SetFloatLeft(left < work.left ? d.left() + d.width() + 10 : left);
    bar->SetFloatTop(d.top() < work.top ? work.top + 10 : d.top());
    bar->SetVisible(true);
    RefreshBars();
    m_bars->setCurrentRow(m_bars->count() - 1);
}

void TuxBarCustomizingForm::RenameBar()
{
    TuxBar *bar = selectedBar();
    if (!bar)
        return;
    QString name = bar->Caption();
    if (!ShowNameDialog(name, QStringLiteral("Symbolleiste umbenennen")))
        return;
    bar->SetCaption(name);
    RefreshBars();
}

void TuxBarCustomizingForm::DeleteBar()
{
    TuxBar *bar = selectedBar();
    if (!bar || !m_delete->isEnabled())
        return;
    const QString question =
        QStringLiteral("Sind Sie sicher, daß Sie die Symbolleiste '%1' löschen möchten?").arg(bar->Caption());
    if (ApplicationMessageBox(question, ApplicationTitle(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    const int row = m_bars->currentRow();
    m_manager->Bars()->Delete(m_manager->Bars()->IndexOf(bar));
    m_manager->AlignDockSites();
    RefreshBars();
    // The entry now at the same place, or the new last one.
    m_bars->setCurrentRow(std::min(row, m_bars->count() - 1));
}

void TuxBarCustomizingForm::ResetBar()
{
    if (TuxBar *bar = selectedBar())
        bar->ConfirmReset();
    RefreshBars();
}

bool TuxBarCustomizingForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_bars->viewport() || watched == m_bars)
        return barListEvent(e);
    if (watched == m_commands)
        return commandListEvent(e);
    if (watched != m_commands->viewport())
        return false;
    auto *me = static_cast<QMouseEvent *>(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton) {
            m_pressPos = me->position().toPoint();
            QListWidgetItem *entry = m_commands->itemAt(m_pressPos);
            m_pressItem = entry ? static_cast<TuxBarItem *>(entry->data(Qt::UserRole).value<void *>()) : nullptr;
        }
        return false;
    case QEvent::MouseMove: {
        const TPoint g = TPoint::fromQPoint(me->globalPosition().toPoint());
        const bool ctrl = me->modifiers() & Qt::ControlModifier;
        if (m_manager->DraggingCommand()) {
            GuardedCall([&] { m_manager->DragCommandMove(g, ctrl); });
            return true;
        }
        if (m_pressItem && (me->position().toPoint() - m_pressPos).manhattanLength() > GetSystemMetrics(SM_CXDRAG)) {
            const QPoint start = m_commands->viewport()->mapToGlobal(m_pressPos);
            GuardedCall([&] {
                m_manager->DragCommand(m_pressItem, nullptr, TPoint(start.x(), start.y()));
                m_manager->DragCommandMove(g, ctrl);
            });
            m_pressItem = nullptr;
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_pressItem = nullptr;
        if (m_manager->DraggingCommand()) {
            const TPoint g = TPoint::fromQPoint(me->globalPosition().toPoint());
            GuardedCall([&] { m_manager->DragCommandEnd(g, me->modifiers() & Qt::ControlModifier, true); });
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TuxBarCustomizingForm::closeEvent(QCloseEvent *e)
{
    // Closing the dialog leaves customizing mode.
    e->ignore();
    GuardedCall([this] { m_manager->SetCustomizingMode(false); });
}

bool ShowNameDialog(QString &name, const QString &caption)
{
    QDialog d;
    d.setObjectName(QStringLiteral("uxBarNameEd"));
    d.setWindowTitle(caption);
    auto *label = new QLabel(QStringLiteral("&Name der Symbolleiste:"));
    label->setObjectName(QStringLiteral("LName"));
    auto *edit = new QLineEdit(name);
    edit->setObjectName(QStringLiteral("EName"));
    label->setBuddy(edit);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BOK"));
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BCancel"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // An empty name cannot be taken.
    auto update = [box, edit] { box->button(QDialogButtonBox::Ok)->setEnabled(!edit->text().trimmed().isEmpty()); };
    QObject::connect(edit, &QLineEdit::textChanged, &d, update);
    update();
    auto *layout = new QVBoxLayout(&d);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(box);
    if (ShowModal(d) != QDialog::Accepted || edit->text().trimmed().isEmpty())
        return false;
    name = edit->text().trimmed();
    return true;
}
