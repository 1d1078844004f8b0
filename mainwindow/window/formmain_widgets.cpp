// The parts of the main window: panels, splitters, the search panel's own
// controls, the grid, the status bar and the timers, and their placing
// between the bars' dock sites.
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/navdroppanel.h"
#include "mainwindow/common/treecomb.h"
#include "foundation/base/config.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

void TFormMain::buildWidgets()
{
    createBarManager();

    m_panelMain = new QWidget(this);
    m_panelMain->setObjectName(QStringLiteral("PanelMain"));
    auto *mainLayout = new QVBoxLayout(m_panelMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_splitterProjectNav = new QSplitter(Qt::Horizontal, m_panelMain);
    m_splitterProjectNav->setObjectName(QStringLiteral("SplitterProjectNav"));
    mainLayout->addWidget(m_splitterProjectNav);

    m_panelProjectNav = new TNavigatorDropPanel(m_splitterProjectNav);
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
    // Not on the change of the current node: a click makes a node current
    // before it selects it, and the project is that of the selected node.
    connect(m_projectNavigator, &QTreeWidget::itemSelectionChanged, this, [this] { SearchFieldChange(m_projectNavigator); });
    connect(m_projectNavigator, &QTreeWidget::itemDoubleClicked, this, [this] { ActSearchExecute(true); });

    m_splitterMain = new QSplitter(Qt::Vertical, m_splitterProjectNav);
    m_splitterMain->setObjectName(QStringLiteral("PanelTableAndFields"));
    m_splitterProjectNav->setStretchFactor(1, 1);

    m_panelSearchFields = new QWidget(m_splitterMain);
    m_panelSearchFields->setObjectName(QStringLiteral("PanelSearchFields"));
    m_panelSearchFields->setMinimumHeight(1);
    m_btnLockSearch = new QToolButton(m_panelSearchFields);
    m_btnLockSearch->setObjectName(QStringLiteral("BtnLockSearch"));
    m_btnLockSearch->setText(QStringLiteral("Permanent"));
    m_btnLockSearch->setGeometry(8, 6, 70, 24);
    m_btnSearch = new QToolButton(m_panelSearchFields);
    m_btnSearch->setObjectName(QStringLiteral("BtnSearch"));
    // No accelerator: Alt+S opens the menu "&Suchen".
    m_btnSearch->setText(QStringLiteral("Suchen"));
    m_btnSearch->setCheckable(true);
    m_btnSearch->setGeometry(8, 34, 70, 24);
    m_labelFti = new QLabel(QStringLiteral("Volltext:"), m_panelSearchFields);
    m_labelFti->setObjectName(QStringLiteral("LabelFTI"));
    m_labelFti->setGeometry(90, 8, 60, 20);
    m_editFti = new QLineEdit(m_panelSearchFields);
    m_editFti->setObjectName(QStringLiteral("EditFTI"));
    m_editFti->setGeometry(150, 6, 250, 22);
    m_editFti->setStatusTip(QStringLiteral("Suche im Volltextindex"));
    connect(m_editFti, &QLineEdit::textChanged, this, [this] { SearchFieldChange(m_editFti); });
    connect(m_editFti, &QLineEdit::editingFinished, this, [this] { SearchFieldExit(m_editFti); });

    m_panelDBGrid = new QWidget(m_splitterMain);
    m_panelDBGrid->setObjectName(QStringLiteral("PanelDBGrid"));
    auto *gridLayout = new QVBoxLayout(m_panelDBGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    m_panelTableInfo = new QLabel(m_panelDBGrid);
    m_panelTableInfo->setObjectName(QStringLiteral("PanelTableInfo"));
    m_panelTableInfo->setFixedHeight(32);
    m_panelTableInfo->setContentsMargins(8, 0, 8, 0);
    m_panelTableInfo->setFrameShape(QFrame::Panel);
    m_panelTableInfo->setFrameShadow(QFrame::Raised);
    // A long caption is cut at the grid's edge: it does not widen the grid's
    // side at the cost of the navigator.
    m_panelTableInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_panelTableInfo->setMinimumWidth(0);
    QFont captionFont = m_panelTableInfo->font();
    captionFont.setBold(true);
    m_panelTableInfo->setFont(captionFont);
    // The current document type's icon, left of the caption.
    m_iconImage = new QLabel(m_panelTableInfo);
    m_iconImage->setObjectName(QStringLiteral("IconImage"));
    m_iconImage->setGeometry(6, 4, 24, 24);
    m_iconImage->setAlignment(Qt::AlignCenter);
    m_iconImage->hide();
    gridLayout->addWidget(m_panelTableInfo);
    gridLayout->addWidget(createGridDockSite(), 1);
    m_splitterMain->setStretchFactor(1, 1);
    m_splitterMain->setSizes({m_searchPanelHeight, 400});
    // The height the user gives the search panel is kept for larger windows.
    connect(m_splitterMain, &QSplitter::splitterMoved, this, [this] { m_searchPanelHeight = m_splitterMain->sizes().value(0); });

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBarMain"));
    m_statusBar->setFixedHeight(24);
    m_statusBar->setSizeGripEnabled(false);
    m_statusProgress = new QProgressBar(m_statusBar);
    m_statusProgress->setFixedWidth(76);
    m_statusProgress->setMaximumHeight(12);
    m_statusProgress->setTextVisible(false);
    m_statusProgress->hide();
    m_statusText = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_statusProgress);
    m_statusBar->addWidget(m_statusText, 1);

    // Enter in a search field or the full-text box searches, as the button does.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), m_panelSearchFields);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            if (!IsLayoutDesignerVisible())
                ActSearchExecute();
        });
    }
    m_suchTimer = new QTimer(this);
    m_suchTimer->setSingleShot(true);
    m_suchTimer->setInterval(700);
    connect(m_suchTimer, &QTimer::timeout, this, [this] { SuchTimerOnTimer(); });
    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(0);
    connect(m_updateTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
}


void TFormMain::fitSearchPanel()
{
    const int total = m_splitterMain->height() - m_splitterMain->handleWidth();
    if (total <= 0 || m_panelMain->isHidden())
        return;
    // The grid keeps room for its caption, its header and five rows; the
    // search panel has its own height as far as the rest allows.
    const int row = m_panelDBGrid->fontMetrics().height() + 6;
    const int gridMinimum = m_panelTableInfo->height() + 6 * row + 4;
    const int search = qBound(0, m_searchPanelHeight, qMax(0, total - gridMinimum));
    if (m_splitterMain->sizes().value(0) != search)
        m_splitterMain->setSizes({search, total - search});
}
