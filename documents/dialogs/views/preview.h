#pragma once
// TFormPreview ("Dokument-Vorschau"): the current document's file shown
// inside the program. It follows the document query: 700 ms after the last
// change of the current DOCID it shows the new document, by the preview kind
// of its type: "G" a picture, "H" and "M" the HTML viewer (".txt" as text,
// ".jpg", ".jpeg" and ".gif" as a picture page), "P" the PDF pages, "O" (and
// any kind with [Document] PrevCreateOle) the file's type icon and name.
// It floats as a tool window (on top while "Im Vordergrund" is checked) or
// sits docked in the main window's panel beside the grid: dragging its tool
// panel over the dock rectangle docks it, dragging its docked caption out
// floats it again. Place and kind of showing are kept in the registry.
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;
class TDModul;
class TPdfView;
class ThtmlPane;

class TFormPreview : public QWidget
{
public:
    enum TViewer { vwNone, vwPicture, vwHtml, vwIcon, vwPdf, vwMessage };
    enum TZoom { zmAuto, zmFull, zmScaled };

    // dockPanel: PanelDockingAtGrid, the second widget of dockSplitter.
    TFormPreview(TDModul &dm, QWidget *dockPanel, QSplitter *dockSplitter, QWidget *mainWindow);
    ~TFormPreview() override;

    // Starts following the current document and shows it at once.
    void ShowPreview();
    // Stops following it.
    void ClosePreview();
    void StartTimerDoPreview();
    void DoPreview();

    bool Docked() const { return m_docked; }
    void Dock();
    void Undock(const QPoint &globalTopLeft);
    // The rectangle (global) over which a dragged preview docks: the 150
    // pixels left of the panel, over its full height.
    static QRect DockRect(const QWidget *dockPanel);

    TViewer Viewer() const { return m_viewer; }
    TZoom Zoom() const { return m_zoom; }
    void SetZoom(TZoom zoom);
    bool Scaled() const { return m_scaled; }
    void SetStayOnTop(bool on);
    bool StayOnTop() const;
    QString StatusText(int panel) const;
    QString MessageText() const;
    QString ShownFile() const { return m_file; }
    // How many times a document was loaded (DoPreview ran).
    int LoadCount() const { return m_loadCount; }
    QTimer *PreviewTimer() const { return m_timer; }
    QLabel *PictureLabel() const { return m_picture; }
    ThtmlPane *HtmlContainer() const { return m_html; }
    TPdfView *PdfContainer() const { return m_pdf; }
    QWidget *ToolPanel() const { return m_toolPanel; }
    QWidget *DockCaption() const { return m_dockCaption; }
    QAction *Action(const QString &name) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class DocIdLink;
    void buildWidgets();
    void readPlacement();
    void writePlacement();
    void showFloatingParts(bool floating);
    void setDockPanelWidth(int width);
    void unloadAll();
    void showOnly(QWidget *viewer);
    void setStatus(const QString &file, const QString &viewerName);
    void showMessage(const QStringList &lines, int helpContext);
    void showPicture(const QString &file);
    void showHtml(const QString &file);
    void showIcon(const QString &file);
    void showPdf(const QString &file);
    void applyZoom();
    void updateZoomControls();
    void applyPdfZoom();
    void navigate(int step);

    TDModul &m_dm;
    QPointer<QWidget> m_dockPanel;
    QPointer<QSplitter> m_dockSplitter;
    QPointer<QWidget> m_mainWindow;
    std::unique_ptr<DocIdLink> m_link;
    QWidget *m_toolPanel = nullptr;
    QWidget *m_dockCaption = nullptr;
    QToolButton *m_zoomButton = nullptr;
    QScrollArea *m_scrollBox = nullptr;
    QLabel *m_picture = nullptr;
    QWidget *m_iconView = nullptr;
    QLabel *m_iconImage = nullptr;
    QLabel *m_iconName = nullptr;
    ThtmlPane *m_html = nullptr;
    TPdfView *m_pdf = nullptr;   // made on the first PDF that the page library can show
    QLabel *m_message = nullptr;
    QWidget *m_statusBar = nullptr;
    QLabel *m_status[2] = {};
    QTimer *m_timer = nullptr;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_zoomMenu = nullptr;
    QHash<QString, QAction *> m_actions;
    QImage m_image;              // the picture shown, unscaled
    QString m_file;
    TViewer m_viewer = vwNone;
    TZoom m_zoom = zmAuto;
    bool m_scaled = false;
    bool m_loading = false;
    bool m_docking = false;
    bool m_docked = false;
    bool m_following = false;
    int m_dockWidth = 150;
    int m_loadCount = 0;
    int m_messageHelp = 0;
    QPoint m_dragStart;          // global press point of a drag by the tool panel or caption
    QPoint m_dragOrigin;         // the window's place at the press
    bool m_dragging = false;
};
