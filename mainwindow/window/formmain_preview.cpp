// The document views in the main window: the dock site beside the grid that
// takes the preview window (PanelDockingAtGrid with its splitter), the preview
// made on its first use.
#include "mainwindow/window/formmain.h"
#include "documents/dialogs/views/preview.h"
#include "foundation/dmodul/dmodul.h"

#include <QSplitter>
#include <QVBoxLayout>

QWidget *TFormMain::createGridDockSite()
{
    m_splitterDockingAtGrid = new QSplitter(Qt::Horizontal, m_panelDBGrid);
    m_splitterDockingAtGrid->setObjectName(QStringLiteral("SplitterDockingAtGrid"));
    m_splitterDockingAtGrid->setChildrenCollapsible(false);
    auto *grids = new QWidget(m_splitterDockingAtGrid);
    auto *layout = new QVBoxLayout(grids);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createGrid(), 1);
    layout->addWidget(createLargeView(), 1);
    // Width 0 until the preview docks: hidden, and so is the splitter.
    m_panelDockingAtGrid = new QWidget(m_splitterDockingAtGrid);
    m_panelDockingAtGrid->setObjectName(QStringLiteral("PanelDockingAtGrid"));
    m_panelDockingAtGrid->setMinimumWidth(50);
    m_panelDockingAtGrid->hide();
    m_splitterDockingAtGrid->setStretchFactor(0, 1);
    m_splitterDockingAtGrid->setStretchFactor(1, 0);
    m_splitterDockingAtGrid->handle(1)->hide();
    return m_splitterDockingAtGrid;
}

TFormPreview *TFormMain::PreviewWindow() const
{
    return m_preview;
}

void TFormMain::showPreviewWindow()
{
    if (!m_preview)
        m_preview = new TFormPreview(m_dm, m_panelDockingAtGrid, m_splitterDockingAtGrid, this);
    m_preview->ShowPreview();
}

void TFormMain::destroyPreviewWindow()
{
    // Its place is written while the window still stands.
    delete m_preview;
    m_preview = nullptr;
}
