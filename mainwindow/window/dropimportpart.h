#pragma once
// Drops and files that become documents, a part of the main window: the
// window's drop target (files, links, addresses, mails from other programs),
// rows of the grid dragged onto a group row or a navigator node, the field
// values of a drop point, the import of files as documents with the import
// defaults of admin.ini, and dropped mails. The window makes it once its grid
// and navigator are there.
#include "capture/tools/dmcomps.h"
#include "platform/runtime/stringlist.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;
class TDModul;
class TFormMain;
class TObject;
class TuxDBTreeListColumn;
class TuxTreeListNode;

class TDropImportPart
{
public:
    explicit TDropImportPart(TFormMain &window);
    ~TDropImportPart();
    TDropImportPart(const TDropImportPart &) = delete;
    TDropImportPart &operator=(const TDropImportPart &) = delete;

    // The drop target on the window, the grid and the navigator, and the grid's own drags.
    void InstallDropTarget();

    // ---- files that become documents
    // The import defaults of admin.ini expanded for the file, then the presets.
    TStringList BuildImportValues(const TStringList &presets, const QString &sourceFile);
    // One new document per file (the type by its extension); gives the number added.
    int ImportFilesAsDocuments(const QStringList &files, const TStringList &presets);
    // The field values a drop point implies: the navigator node's project, a
    // grid row's grouped values (the document query moves to the row), and
    // the selected project with the project preselection.
    TStringList GetDropFieldValues(QWidget *target, const QPoint &globalPoint);
    bool GetGroupFieldValues(TStringList &values, TuxTreeListNode *node);

    // ---- drops
    // The window's drop target: URLs, the desktop's file lists and custom formats.
    TDMTextTarget *OleDropTarget() const { return m_oleDropTarget; }
    void OleDropTargetDragOver(TDropEffect effect, int x, int y);
    // A drag made with the right mouse button asks first (PopupDragDrop).
    void OleDropTargetDrop(QWidget *acceptor, const QString &dropText, int x, int y);
    // The pop-up of a drop with the right mouse button: "Kopieren",
    // "Verschieben" and "Verknüpfung(en) erstellen" each import the drop as a
    // drop with the left button does, "Abbrechen" (or Esc, or a click
    // elsewhere) takes nothing. The entry of the effect the drag showed is
    // the default. Made when first shown.
    QMenu *PopupDragDrop();
    void PopupDragDropClick();
    // The last drop by its data kind: a link becomes an internet-page document,
    // files become documents with the values of the drop point.
    void ImportDroppedData(const QPoint &screenPoint);
    // False (after telling the user) for the fields a drop never writes.
    bool CanTakeDroppedValue(const QString &field);
    // The mail of the last drop's mail format becomes a mail document; the
    // number of documents added.
    int ImportDroppedMails(const TStringList &presets);
    // Mail files (".eml", ".msg") of a file list become mail documents; the
    // other files are given back.
    QStringList ImportDroppedMailFiles(const QStringList &files, const TStringList &presets);
    void DokDBGridAddGroupColumn(TuxDBTreeListColumn *column, bool &allow);
    // Selected rows dragged onto a row of the grouped grid take its group's values.
    bool DokDBGridDragOver(TObject *source, int x, int y);
    void DokDBGridDragDrop(TObject *source, int x, int y);
    // Selected rows dragged onto a navigator node take its project.
    bool ProjectNavigatorDragOver(TObject *source, const QPoint &viewportPoint);
    void ProjectNavigatorDragDrop(TObject *source, const QPoint &viewportPoint);

private:
    int importOneFile(QString file, const TStringList &presets, bool showEditor);
    int importConvertedFile(const QString &file, const QString &ext, TStringList &values, bool showEditor);
    // A new empty file of the name (numbered when taken) in the document folder; "" when none can be made.
    static QString createUniqueDocumentFile(const QString &fileName);

    TFormMain &m_window;
    TDModul &m_dm;
    TDMTextTarget *m_oleDropTarget = nullptr;   // a child of the window
    QPoint m_lastDropPoint;                      // screen point of the last drop
    QMenu *m_popupDragDrop = nullptr;            // a child of the window
};
