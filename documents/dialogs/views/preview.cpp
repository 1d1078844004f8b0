// The preview window's frame (preview.h): its controls and menus, following
// the current document, docking beside the grid and floating, and its place
// in the registry. What it shows is in preview_viewers.cpp.
#include "documents/dialogs/views/preview.h"
#include "documents/dialogs/views/pdfview.h"
#include "documents/handling/docexec.h"
#include "foundation/base/apitools.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "htmlview/htmlpane.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/registry.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The hidden DOCID edit of the form: a change of the current document
// restarts the timer.
class TFormPreview::DocIdLink : public TDataLink
{
public:
    explicit DocIdLink(TFormPreview &form) : m_form(form) { VisualControl = true; }
    void Follow(TDataSource *source)
    {
        setDataSource(source);
        m_last = currentId();
    }

protected:
    void ActiveChanged() override { check(); }
    void DataSetChanged() override { check(); }
    void RecordChanged(TField *field) override
    {
        if (!field || field->FieldName().compare(QLatin1String("DOCID"), Qt::CaseInsensitive) == 0)
            check();
    }

private:
    qint64 currentId() const
    {
        TDataSet *ds = DataSet();
        const TField *id = ds && ds->Active() ? ds->FindField(QStringLiteral("DOCID")) : nullptr;
        return id && !ds->IsEmpty() ? id->AsInteger() : -1;
    }
    void check()
    {
        const qint64 id = currentId();
        if (id == m_last)
            return;
        m_last = id;
        m_form.StartTimerDoPreview();
    }
    TFormPreview &m_form;
    qint64 m_last = -1;
};

TFormPreview::TFormPreview(TDModul &dm, QWidget *dockPanel, QSplitter *dockSplitter, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool), m_dm(dm), m_dockPanel(dockPanel), m_dockSplitter(dockSplitter), m_mainWindow(mainWindow),
      m_link(std::make_unique<DocIdLink>(*this))
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("Dokument-Vorschau"));
    resize(360, 480);
    buildWidgets();
    readPlacement();
}

TFormPreview::~TFormPreview()
{
    writePlacement();
    m_link->setDataSource(nullptr);
}

void TFormPreview::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A floating preview may be made as small as 150 x 150 (its tool panel
    // then cut at the right), not only as narrow as the panel's buttons.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // Docked, a caption to drag the window out by and to close it.
    m_dockCaption = new QWidget(this);
    m_dockCaption->setObjectName(QStringLiteral("DockCaption"));
    m_dockCaption->setFixedHeight(18);
    m_dockCaption->setCursor(Qt::SizeAllCursor);
    m_dockCaption->installEventFilter(this);
    auto *captionLayout = new QHBoxLayout(m_dockCaption);
    captionLayout->setContentsMargins(4, 0, 0, 0);
    captionLayout->addWidget(new QLabel(QStringLiteral("Vorschau"), m_dockCaption), 1);
    auto *captionClose = new QToolButton(m_dockCaption);
    captionClose->setText(QStringLiteral("×"));
    captionClose->setToolTip(QStringLiteral("Vorschau schließen"));
    captionClose->setAutoRaise(true);
    connect(captionClose, &QToolButton::clicked, this, [this] { ClosePreview(); });
    captionLayout->addWidget(captionClose);
    layout->addWidget(m_dockCaption);

    // Floating, the tool panel: close, zoom and the navigator.
    m_toolPanel = new QWidget(this);
    m_toolPanel->setObjectName(QStringLiteral("ToolPanel"));
    m_toolPanel->installEventFilter(this);
    m_toolPanel->setCursor(Qt::SizeAllCursor);
    auto *tools = new QHBoxLayout(m_toolPanel);
    tools->setContentsMargins(2, 2, 2, 2);
    auto *close = new QToolButton(m_toolPanel);
    close->setText(QStringLiteral("Schließen"));
    close->setToolTip(QStringLiteral("Vorschau schließen"));
    connect(close, &QToolButton::clicked, this, [this] { ClosePreview(); });
    tools->addWidget(close);
    m_zoomButton = new QToolButton(m_toolPanel);
    m_zoomButton->setText(QStringLiteral("Zoom"));
    m_zoomButton->setToolTip(QStringLiteral("Darstellungs-Optionen"));
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(m_zoomButton);
    tools->addStretch(1);
    const struct { const char *caption, *hint; int step; } moves[] = {
        {"|<", "Erster Datensatz", -2}, {"<", "Zurück", -1}, {">", "Weiter", 1}, {">|", "Letzter Datensatz", 2}};
    for (const auto &m : moves) {
        auto *b = new QToolButton(m_toolPanel);
        b->setText(QString::fromLatin1(m.caption));
        b->setToolTip(QString::fromUtf8(m.hint));
        connect(b, &QToolButton::clicked, this, [this, step = m.step] { navigate(step); });
        tools->addWidget(b);
    }
    layout->addWidget(m_toolPanel);

    // The viewers: the scroll box with the picture and the icon view, the
    // HTML viewer, the PDF pages (made on first use) and the message label.
    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setAlignment(Qt::AlignCenter);
    m_scrollBox->setWidgetResizable(false);
    auto *boxContent = new QWidget;
    auto *boxLayout = new QVBoxLayout(boxContent);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(boxContent);
    m_picture->setObjectName(QStringLiteral("Image"));
    m_picture->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(m_picture);
    m_iconView = new QWidget(boxContent);
    m_iconView->setObjectName(QStringLiteral("OleContainer"));
    auto *iconLayout = new QVBoxLayout(m_iconView);
    m_iconImage = new QLabel(m_iconView);
    m_iconImage->setAlignment(Qt::AlignCenter);
    m_iconName = new QLabel(m_iconView);
    m_iconName->setAlignment(Qt::AlignCenter);
    m_iconName->setWordWrap(true);
    iconLayout->addStretch(1);
    iconLayout->addWidget(m_iconImage);
    iconLayout->addWidget(m_iconName);
    iconLayout->addStretch(1);
    boxLayout->addWidget(m_iconView);
    m_scrollBox->setWidget(boxContent);
    layout->addWidget(m_scrollBox, 1);

    m_html = new ThtmlPane(this);
    m_html->setObjectName(QStringLiteral("HtmlContainer"));
    m_html->SetDefFontName(QStringLiteral("Times New Roman"));
    m_html->SetHistoryMaxCount(0);
    layout->addWidget(m_html, 1);

    m_message = new QLabel(QStringLiteral("Datei nicht gefunden"), this);
    m_message->setObjectName(QStringLiteral("MessageLabel"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->installEventFilter(this);
    layout->addWidget(m_message, 1);

    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    auto *status = new QHBoxLayout(m_statusBar);
    status->setContentsMargins(2, 1, 2, 1);
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QLabel(m_statusBar);
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        m_status[i]->setFixedWidth(i == 0 ? 180 : 50 + 40);
        status->addWidget(m_status[i], i == 0 ? 1 : 0);
    }
    layout->addWidget(m_statusBar);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerDoPreview"));
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);   // never before the 700 ms
    m_timer->setInterval(700);
    connect(m_timer, &QTimer::timeout, this, [this] { DoPreview(); });

    // Actions and menus.
    const auto action = [this](const char *name, const char *caption, bool checkable, std::function<void()> run) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [run = std::move(run)] {
            if (run)
                run();
        });
        m_actions.insert(QString::fromLatin1(name), a);
        return a;
    };
    auto *zoomGroup = new QActionGroup(this);
    zoomGroup->addAction(action("ActZoomAuto", "Automatisch", true, [this] { SetZoom(zmAuto); }))->setChecked(true);
    zoomGroup->addAction(action("ActZoomFull", "Originalgröße", true, [this] { SetZoom(zmFull); }));
    zoomGroup->addAction(action("ActZoomScaled", "Skaliert", true, [this] { SetZoom(zmScaled); }));
    QAction *onTop = action("ActWindowOnTop", "Im Vordergrund", true, {});
    onTop->setChecked(true);
    connect(onTop, &QAction::toggled, this, [this](bool on) { SetStayOnTop(on); });
    action("ActHelp", "Hilfe", false, [] { ShowHelpContext(13000); });
    action("ActOleProperties", "Eigenschaften...", false, [this] { ShowFilePropertiesDialog(m_file); });
    QAction *asIcon = action("ActOleAsIcon", "Als Symbol", true, {});
    asIcon->setChecked(true);   // without embedding, the file always shows as its icon
    asIcon->setEnabled(false);
    action("ActOleEditDoc", "Dokument bearbeiten", false, [this] { StartDocumentFile(m_dm, m_file, QStringLiteral("open")); });
    m_zoomMenu = new QMenu(this);
    m_zoomMenu->addActions({m_actions.value(QStringLiteral("ActZoomAuto")), m_actions.value(QStringLiteral("ActZoomFull")),
                            m_actions.value(QStringLiteral("ActZoomScaled"))});
    m_zoomButton->setMenu(m_zoomMenu);
    m_contextMenu = new QMenu(this);
    QAction *zoomItem = m_contextMenu->addMenu(m_zoomMenu);
    zoomItem->setText(QStringLiteral("Zoom"));
    zoomItem->setObjectName(QStringLiteral("MZoom"));
    m_actions.insert(QStringLiteral("MZoom"), zoomItem);
    m_contextMenu->addAction(onTop);
    m_contextMenu->addSeparator();
    for (const char *name : {"ActOleProperties", "ActOleAsIcon", "ActOleEditDoc"})
        m_contextMenu->addAction(m_actions.value(QLatin1String(name)));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_actions.value(QStringLiteral("ActHelp")));

    showOnly(nullptr);
    showFloatingParts(true);
}

QAction *TFormPreview::Action(const QString &name) const
{
    return m_actions.value(name);
}

// ---------------------------------------------------------------------------
// Following the current document

void TFormPreview::ShowPreview()
{
    if (m_docked) {
        showFloatingParts(false);
        setDockPanelWidth(m_dockWidth);
        show();
    } else {
        setDockPanelWidth(0);
        showFloatingParts(true);
        show();
        raise();
    }
    if (m_docking)
        return;
    m_following = true;
    m_link->Follow(&m_dm.DokDataSource);
    DoPreview();
}

void TFormPreview::ClosePreview()
{
    if (!m_docking) {
        if (m_docked) {
            m_dockWidth = qMax(50, width());
            setDockPanelWidth(0);
        }
        m_following = false;
        m_link->setDataSource(nullptr);
        m_timer->stop();
    }
    hide();
    unloadAll();
}

void TFormPreview::closeEvent(QCloseEvent *event)
{
    event->ignore();
    ClosePreview();
}

void TFormPreview::StartTimerDoPreview()
{
    if (!m_following)
        return;
    m_timer->stop();
    m_timer->start();
}

void TFormPreview::navigate(int step)
{
    TQuery &doc = m_dm.DokSQL;
    if (!doc.Active())
        return;
    switch (step) {
    case -2: doc.First(); break;
    case -1: doc.Prior(); break;
    case 1: doc.Next(); break;
    default: doc.Last(); break;
    }
    m_dm.WriteProtocol(m_dm.GetCurrentDocId(), QStringLiteral("Dokument geöffnet (preview)"));
}

// ---------------------------------------------------------------------------
// Docking and floating

QRect TFormPreview::DockRect(const QWidget *dockPanel)
{
    if (!dockPanel)
        return {};
    const QPoint topLeft = dockPanel->mapToGlobal(QPoint(0, 0));
    return QRect(topLeft.x() - 150, topLeft.y(), 150, qMax(1, dockPanel->height()));
}

void TFormPreview::setDockPanelWidth(int width)
{
    if (!m_dockSplitter || m_dockSplitter->count() < 2)
        return;
    if (m_dockPanel)
        m_dockPanel->setVisible(width > 0);
    m_dockSplitter->handle(1)->setVisible(width > 0);
    const QList<int> sizes = m_dockSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    m_dockSplitter->setSizes({qMax(0, total - width), width});
}

void TFormPreview::showFloatingParts(bool floating)
{
    m_toolPanel->setVisible(floating);
    m_statusBar->setVisible(floating);
    m_dockCaption->setVisible(!floating);
    m_actions.value(QStringLiteral("ActWindowOnTop"))->setVisible(floating);
}

void TFormPreview::Dock()
{
    if (m_docked || !m_dockPanel)
        return;
    QScopedValueRollback<bool> docking(m_docking, true);
    const bool wasVisible = isVisible();
    if (!m_dockPanel->layout()) {
        auto *l = new QVBoxLayout(m_dockPanel);
        l->setContentsMargins(0, 0, 0, 0);
    }
    setParent(m_dockPanel, Qt::Widget);
    m_dockPanel->layout()->addWidget(this);
    m_docked = true;
    if (wasVisible) {
        showFloatingParts(false);
        setDockPanelWidth(m_dockWidth);
        show();
    }
}

void TFormPreview::Undock(const QPoint &globalTopLeft)
{
    if (!m_docked)
        return;
    QScopedValueRollback<bool> docking(m_docking, true);
    const bool wasVisible = isVisible();
    m_dockWidth = qMax(50, width());
    const QSize size(qMax(150, width()), qMax(150, height()));
    if (m_dockPanel && m_dockPanel->layout())
        m_dockPanel->layout()->removeWidget(this);
    setDockPanelWidth(0);
    Qt::WindowFlags flags = Qt::Tool;
    if (m_actions.value(QStringLiteral("ActWindowOnTop"))->isChecked())
        flags |= Qt::WindowStaysOnTopHint;
    setParent(m_mainWindow, flags);
    m_docked = false;
    resize(size);
    move(globalTopLeft);
    // The end of docking: a floating window is shown as showing does it.
    showFloatingParts(true);
    if (wasVisible)
        show();
}

bool TFormPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_message && event->type() == QEvent::MouseButtonRelease && m_messageHelp) {
        ShowHelpContext(m_messageHelp);
        return true;
    }
    if (watched != m_toolPanel && watched != m_dockCaption)
        return QWidget::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragStart = mouse->globalPosition().toPoint();
            m_dragOrigin = m_docked ? mapToGlobal(QPoint(0, 0)) : pos();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragging && !m_docked)
            move(m_dragOrigin + mouse->globalPosition().toPoint() - m_dragStart);
        return m_dragging;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            const QPoint at = mouse->globalPosition().toPoint();
            const bool overDock = DockRect(m_dockPanel).contains(at);
            if (!m_docked && overDock)
                Dock();
            else if (m_docked && !m_dockPanel->rect().contains(m_dockPanel->mapFromGlobal(at)) && !overDock)
                Undock(m_dragOrigin + at - m_dragStart);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormPreview::SetStayOnTop(bool on)
{
    if (m_docked)
        return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible)
        show();
}

bool TFormPreview::StayOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TFormPreview::contextMenuEvent(QContextMenuEvent *event)
{
    updateZoomControls();
    m_contextMenu->popup(event->globalPos());
}

// ---------------------------------------------------------------------------
// The place in the registry

void TFormPreview::readPlacement()
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(RegistrySettingsKey) || !reg.ValueExists(QStringLiteral("FormOlePrev.Left"))) {
            // The first use: beside the grid, not floating over the window's corner.
            Dock();
            return;
        }
        const int left = reg.ReadInteger(QStringLiteral("FormOlePrev.Left"));
        const int top = reg.ReadInteger(QStringLiteral("FormOlePrev.Top"));
        const int height = reg.ReadInteger(QStringLiteral("FormOlePrev.Height"));
        const int width = reg.ReadInteger(QStringLiteral("FormOlePrev.Width"));
        move(left, top);
        resize(qMax(150, width), qMax(150, height));
        if (reg.ValueExists(QStringLiteral("FormOlePrev.Floating")) && !reg.ReadBool(QStringLiteral("FormOlePrev.Floating"))) {
            m_dockWidth = qMax(50, width);
            Dock();
        }
    } catch (const Exception &) {
        // A damaged entry leaves the window where it is made.
    }
}

void TFormPreview::writePlacement()
{
    if (isMinimized() || isMaximized())
        return;
    try {
        TRegistry reg;
        if (!reg.OpenKey(RegistrySettingsKey, true))
            return;
        if (!m_docked) {
            reg.WriteInteger(QStringLiteral("FormOlePrev.Left"), pos().x());
            reg.WriteInteger(QStringLiteral("FormOlePrev.Top"), pos().y());
            reg.WriteInteger(QStringLiteral("FormOlePrev.Height"), height());
        } else if (!reg.ValueExists(QStringLiteral("FormOlePrev.Left"))) {
            // Docked at the first end: the floating place is still the made one.
            reg.WriteInteger(QStringLiteral("FormOlePrev.Left"), 100);
            reg.WriteInteger(QStringLiteral("FormOlePrev.Top"), 100);
            reg.WriteInteger(QStringLiteral("FormOlePrev.Height"), 480);
        }
        reg.WriteInteger(QStringLiteral("FormOlePrev.Width"), m_docked ? (isVisible() ? width() : m_dockWidth) : width());
        reg.WriteBool(QStringLiteral("FormOlePrev.Floating"), !m_docked);
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Vorschau: Fensterposition nicht gespeichert: ") + e.message());
    }
}
