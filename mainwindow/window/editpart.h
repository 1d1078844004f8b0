#pragma once
// The edit menu, a part of the main window: cut, copy, paste, delete and
// select all act on the document grid (the selected documents' files to and
// from the clipboard, deleting and selecting documents) or, in a text field,
// on its text. The window makes it and registers its commands through it.
#include "mainwindow/window/commandtable.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/utf8list.h"

class QWidget;
class TDModul;
class TFormMain;

class TEditPart
{
public:
    explicit TEditPart(TFormMain &window);
    ~TEditPart();
    TEditPart(const TEditPart &) = delete;
    TEditPart &operator=(const TEditPart &) = delete;


    // The control the edit commands act on: the focused control of the window.
    QWidget *ActiveControl() const;
    bool IsGridActive() const;
    // A text field (line edit, editable combo box, text edit) is the active control.
    bool IsTextControlActive() const;
    bool HasTextSelection() const;
    // The edit commands' enabled states and hints, by the active control.
    void UpdateEditActions();
    void ActEditCutExecute();
    void ActEditCopyExecute();
    void ActEditPasteExecute();
    void ActEditDeleteExecute();
    void ActEditSelectAllExecute();
    // The existing files of the selected documents, in selection order.
    TUtf8List SelectedDocumentFiles();
    // The values pasted files take: the selected row's group and the selected project.
    TStringList PastePresets();

private:
    TFormMain &m_window;
    TDModul &m_dm;
};
