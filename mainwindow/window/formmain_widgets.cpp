// The main window's panels and splitters, the status bar and the timers, and
// their placing between the bars' dock sites; the parts make their own
// widgets in them.
#include "mainwindow/window/formmain.h"
#include "bars/barmanager.h"
#include "mainwindow/common/treecomb.h"
#include "foundation/base/config.h"

#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

void TFormMain::buildWidgets()
{
    Commands().CreateBarManager();

    m_panelMain = new QWidget(this);
    m_panelMain->setObjectName(QStringLiteral("PanelMain"));
    auto *mainLayout = new QVBoxLayout(m_panelMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_splitterProjectNav = new QSplitter(Qt::Horizontal, m_panelMain);
    m_splitterProjectNav->setObjectName(QStringLiteral("SplitterProjectNav"));
    mainLayout->addWidget(m_splitterProjectNav);

    Navigator().CreateNavigatorPanel(m_splitterProjectNav);
    TQvTreeView *navigator = Navigator().ProjectNavigator();
    // Not on the change of the current node: a click makes a node current
    // before it selects it, and the project is that of the selected node.
    connect(navigator, &QTreeWidget::itemSelectionChanged, this, [this, navigator] { Search().SearchFieldChange(navigator); });
    connect(navigator, &QTreeWidget::itemDoubleClicked, this, [this] { Search().ActSearchExecute(true); });

    m_splitterMain = new QSplitter(Qt::Vertical, m_splitterProjectNav);
    m_splitterMain->setObjectName(QStringLiteral("PanelTableAndFields"));
    m_splitterProjectNav->setStretchFactor(1, 1);

    Search().CreateSearchPanel(m_splitterMain);

    m_panelDBGrid = new QWidget(m_splitterMain);
    m_panelDBGrid->setObjectName(QStringLiteral("PanelDBGrid"));
    auto *gridLayout = new QVBoxLayout(m_panelDBGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    QLabel *tableCaption = Status().CreateTableCaption(m_panelDBGrid);
    // The current document type's icon, left of the caption.
    Documents().CreateTypeIcon(*tableCaption);
    gridLayout->addWidget(tableCaption);
    gridLayout->addWidget(Documents().CreateGridDockSite(m_panelDBGrid), 1);
    m_splitterMain->setStretchFactor(1, 1);
    m_splitterMain->setSizes({m_searchPanelHeight, 400});
    // The height the user gives the search panel is kept for larger windows.
    connect(m_splitterMain, &QSplitter::splitterMoved, this, [this] { m_searchPanelHeight = m_splitterMain->sizes().value(0); });

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBarMain"));
    m_statusBar->setFixedHeight(24);
    m_statusBar->setSizeGripEnabled(false);
    Status().CreateStatusWidgets(*m_statusBar);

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
    const int gridMinimum = Status().TableCaptionLabel()->height() + 6 * row + 4;
    const int search = qBound(0, m_searchPanelHeight, qMax(0, total - gridMinimum));
    if (m_splitterMain->sizes().value(0) != search)
        m_splitterMain->setSizes({search, total - search});
}

void TFormMain::layoutClient()
{
    if (TuxBarManager *bars = BarManager())
        bars->AlignDockSites();
    placeClient();
}

void TFormMain::placeClient()
{
    if (!m_panelMain)
        return;
    const QMargins docks = BarManager()->DockMargins();
    const int top = docks.top(), left = docks.left(), right = width() - docks.right();
    int bottom = height() - docks.bottom();
    const int statusHeight = m_statusBar->height();
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    bottom = qMin(bottom, height() - statusHeight);
    const QRect client(left, top, qMax(0, right - left), qMax(0, bottom - top));
    m_panelMain->setGeometry(client);
    fitSearchPanel();
    if (m_placard)
        m_placard->setGeometry(client);
}

void TFormMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutClient();
}
