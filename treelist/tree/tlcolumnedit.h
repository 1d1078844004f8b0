#pragma once
// The editors of the tree list's columns, the edit style whose defaults come
// from the tree list, and the description of one cell that the control fills
// before a column turns it into its editor's view data.
#include "treelist/editors/maskedit.h"
#include "treelist/editors/textedit.h"
#include "treelist/tree/tloptions.h"

class TCustomuxTreeList;
class TuxTreeListNode;

// One cell as the painting sees it; the column turns it into the view data of
// its editor class (TuxTreeListColumn::PrepareViewData).
struct TuxTreeListCellViewData
{
    TuxTreeListNode *Node = nullptr;
    int Column = -1;                 // column data index
    TRect CellRect;
    QString Text;
    TAlignment Alignment = taLeftJustify;
    TFont Font;
    TBrush Brush;
    TColor BkColor = clWindow;
    TColor TextColor = clWindowText;
    bool Selected = false;
    bool Focused = false;
    bool Transparent = false;
    bool CenterVertically = false;   // forced vertical centring (single-line rows)
    bool EndEllipsis = false;
    bool MultiLine = false;
    bool Inactive = false;           // focused cell of an inactive new-item row
};

class TuxInplaceTreeListTextEditClass : public TuxInplaceTextEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceTreeListTextEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

// The text editor of a tree-list column.
class TuxInplaceTreeListTextEdit : public TuxInplaceTextEdit
{
public:
    TuxInplaceTreeListTextEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};

class TuxInplaceTreeListMaskEditClass : public TuxInplaceMaskEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceTreeListMaskEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

// The mask editor of a tree-list mask column.
class TuxInplaceTreeListMaskEdit : public TuxInplaceMaskEdit
{
public:
    TuxInplaceTreeListMaskEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();
};

// The edit style of the tree list's editors: unassigned values follow the tree list.
class TuxTreeListEditStyle : public TuxEditStyle
{
public:
    TuxTreeListEditStyle(TuxStyleListener *edit, TCustomuxTreeList *treeList);
    TCustomuxTreeList *TreeList() const { return m_treeList; }

    TColor GetDefaultBorderColor() const override;
    TuxEditBorderStyle GetDefaultBorderStyle() const override;
    TuxEditButtonViewStyle GetDefaultButtonStyle() const override;
    TuxEditButtonTransparence GetDefaultButtonTransparence() const override;
    TuxEditEdges GetDefaultEdges() const override;
    bool GetDefaultHotTrack() const override;
    bool GetDefaultShadow() const override;

private:
    TCustomuxTreeList *m_treeList;
};

// The button style that goes with a look.
TuxEditButtonViewStyle TreeListButtonStyle(TuxLookAndFeel look);
