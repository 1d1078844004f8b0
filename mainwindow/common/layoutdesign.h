#pragma once
// The design-time side of layout files: the stand-in controls the layout
// designer shows for the entries of a section, what it reads back from a
// control when it writes the section, and the geometry of moving and sizing a
// control with the mouse.
#include "mainwindow/common/layoutvalue.h"
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QPoint;
class QWidget;

// The stand-in for one entry, named with NewLayoutComponentName: a label
// showing the field name (types 1 and 101), a read-only edit showing it
// (other field types), a label, line, group box or picture (501, 520 to 524,
// 540, 550; a picture only when its file exists). Unless skipFieldCheck, a
// field entry whose field is not in fieldNames gives nothing. nullptr for an
// empty value and for types that show nothing.
QWidget *CreateLayoutDesignControl(TQvLayCompo &entry, const QString &value, QWidget &container, bool skipFieldCheck,
                                   const QStringList &fieldNames);
// Text of a label, edit or group box, the file of a picture, else "".
QString GetLayoutControlText(const QWidget *control);
// Transparency of a label or picture, else false.
bool GetLayoutControlTransparent(const QWidget *control);

// What a control of the design was made from: its entry as the file has it
// (for a control of the form that the file does not place, the entry it would
// get, with InFile false) and what the control showed of it then, so that
// writing the section changes only what the user changed.
struct TLayoutDesignOrigin
{
    QString Value;
    bool InFile = true;
    QRect Bounds;
    int Type = 0;
    QString Text;
    bool Transparent = false;
};
// Records the control's present state as made from value.
void SetLayoutDesignOrigin(QWidget &control, const QString &value, bool inFile);
void ClearLayoutDesignOrigin(QWidget &control);
// False for a control made during the design.
bool GetLayoutDesignOrigin(const QWidget &control, TLayoutDesignOrigin &origin);
// The entry of "(default)" for a control of the form itself.
QString OwnControlLayoutValue(const QWidget &control);
// The control's entry as it was, with only what changed put in: the position
// items when its bounds changed or every length is written at another
// resolution (samePixelsPerInch false), a caption or picture file, a line's
// shape, the transparency. Empty when the control was bound to another field:
// it then gets a new entry of that field.
QString KeptLayoutValue(const QWidget &control, const TLayoutDesignOrigin &origin, bool samePixelsPerInch);

// Where the mouse grabs a control: 0 body, 1 top-left corner, 2 top edge,
// 3 top-right, 4 right edge, 5 bottom-right, 6 bottom edge, 7 bottom-left,
// 8 left edge (corners 5 x 5 pixels, edges 5 pixels wide).
int LayoutDragZone(const QRect &bounds, const QPoint &point);
// The control of container under a screen point, with its zone: the
// topmost direct child that contains it (inside a group box, a child of the
// box wins); nullptr when none does.
QWidget *LayoutHitTest(QWidget &container, const QPoint &globalPoint, int &zone);
// The bounds after dragging by (dx, dy) in a zone from the bounds at the drag
// start: the body moves, edges and corners size; the position of a move and
// the size of a resize snap down to the grid step; width and height stay at
// least 10. current gives what a zone leaves unchanged.
QRect LayoutDragBounds(int zone, const QRect &start, const QRect &current, int dx, int dy, int gridStep);

// The order controls are written in: every line first (in child order), the
// others by top, then left, then child order.
struct TLayoutSaveItem
{
    int Index = 0;   // the control's place among the container's children
    QRect Bounds;
    bool Line = false;
};
std::vector<int> LayoutSaveOrder(const std::vector<TLayoutSaveItem> &items);
