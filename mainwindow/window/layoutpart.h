#pragma once
// The layout commands, a part of the main window: the layout designer (made
// on first use, then kept) on the search panel designed in place or on the
// record editor in layout mode, bringing the layout file up to date after
// field changes, and loading another layout file into the search panel. The
// window makes it and registers its commands through it.
#include "mainwindow/window/commandtable.h"

#include <QPointer>
#include <QString>

class QWidget;
class TDModul;
class TFormLayoutDesigner;
class TFormMain;

class TLayoutPart
{
public:
    explicit TLayoutPart(TFormMain &window);
    ~TLayoutPart();
    TLayoutPart(const TLayoutPart &) = delete;
    TLayoutPart &operator=(const TLayoutPart &) = delete;


    // Opens the designer on a container of the window or of the record
    // editor, unless it is open already.
    void OpenLayoutDesigner(QWidget &container, const QString &layoutFile);
    bool IsLayoutDesignerVisible() const;
    TFormLayoutDesigner *LayoutDesigner() const;
    // "Primäre Suchfelder": the designer on the search panel.
    void ActOptionsLayout_SearchFieldsExecute();
    // The record editor in layout mode on its main panel (nullptr) or a page.
    void ActOptionsLayoutDBEditExecute(QWidget *page);
    void ActOptionsUpdateLayoutFileExecute();
    void ActOptionsLoadLayoutExecute();

private:
    TFormMain &m_window;
    TDModul &m_dm;
    QPointer<TFormLayoutDesigner> m_layoutDesigner;
};
