#pragma once
// The selected documents, a part of the main window: opening, printing and
// previewing them, the user-defined commands of their types, the recent
// documents, and the window's answers to a changed selection and a changed
// current record (the caption's count, the type's commands and picture); the
// preview window in its dock site beside the grid.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QSplitter;
class QWidget;
class TFormPreview;
class TDModul;
class TFormMain;

class TDocumentsPart
{
public:
    explicit TDocumentsPart(TFormMain &window);
    ~TDocumentsPart();
    TDocumentsPart(const TDocumentsPart &) = delete;
    TDocumentsPart &operator=(const TDocumentsPart &) = delete;

    // The document type's icon beside the table caption, as a child of the caption.
    void CreateTypeIcon(QLabel &caption);
    // The icon (hidden while none is shown).
    QLabel *IconImage() const { return m_iconImage; }
    // The grid and its large view with the dock site right of them that takes
    // the preview window ("PanelDockingAtGrid" with its splitter), in parent.
    QWidget *CreateGridDockSite(QWidget *parent);
    // The preview window, made on its first showing.
    TFormPreview *PreviewWindow() const { return m_preview; }
    void ShowPreviewWindow();
    // Its place is written while the window still stands.
    void DestroyPreviewWindow();

    void ActDocOpenExecute();
    // "Öffnen mit": the program the user names opens each selected document.
    void ActDocOpenWithExecute();
    // "Ausführen...": the same dialog names a program that runs on its own.
    void ActFileExecuteExecute();
    void ActDocPrintExecute();
    void ActDocPreviewExecute();
    void ActDocApiShowPropDlgExecute();
    void ActDocExplorerExecute();
    // Runs a user-defined command for each selected document whose type has it.
    void MDocOtherCmdsClick(const QString &command);
    // Opens a document of the recent list ("<docid>: <name>").
    void MDocOpenLastItemsClick(const QString &item);
    // The visible user-defined commands of the current document's type (the
    // list "benutzerdefinierte Befehle"), filled by UpdateDocTypeActions.
    const QStringList &OtherCommandNames() const { return m_otherCommands; }

    void DokDBGridSelectedCountChange();
    void UpdateCurrentDocInfo();
    void UpdateDocTypeActions();
    // Makes the current document's row, which the grid focused, its one
    // marked row (after a new document, a move by the navigation buttons).
    void MarkCurrentDocumentRow();
    // Moves the document query to each selected row in turn and runs act.
    void ForEachSelectedDocument(const std::function<void()> &act);
    // The printer choice before printing; unset: the print dialog. Gives the
    // chosen printer, or false when cancelled.


private:
    void updateTypeIcon();

    TFormMain &m_window;
    TDModul &m_dm;
    QLabel *m_iconImage = nullptr;   // a child of the table caption
    QSplitter *m_splitterDockingAtGrid = nullptr;   // children of the window's widgets
    QWidget *m_panelDockingAtGrid = nullptr;
    TFormPreview *m_preview = nullptr;   // owned
    // The file the type picture beside the caption was last made from (none
    // for no picture): a new current row of the same type keeps it.
    std::optional<QString> m_typeIconSource;
    QStringList m_otherCommands;
};
