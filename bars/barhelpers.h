#pragma once
// Drawing and text helpers shared by the bar windows and item controls:
// captions with accelerators, arrows, glyphs (normal, grey and embossed), the
// checker brush of pressed buttons, work areas and frame metrics.
#include "bars/bartypes.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/imagelist.h"
#include <QCursor>
#include <QImage>

class QWidget;
class TCustomuxBarControl;
class TuxBarItemControl;

// Makes the widget a window of its own that never takes the focus: the form
// keeps its activation, and keys reach the window through the bar hooks.
void MakeNoFocusPopup(QWidget *window);

// Removes every "&" that is not the last character ("&&" leaves one "&").
QString StripAccelerators(const QString &text);
// 1-based position, in the text without "&", of the character after the last
// single "&"; 0 when there is none.
int AcceleratorPosition(const QString &text);
// The width of a text in a font; widths are kept, since menus measure the
// same captions each time they open.
int CachedTextWidth(const TFont &font, const QString &text);
// The longest prefix of the text whose width fits the rectangle.
QString FitText(TCanvas &dc, const QString &text, const TRect &rect);
// 20..600.
int ClampUserWidth(int width);
// Registers the library's drag cursors (crUxBarDrag .. crUxBarDragNoDrop)
// unless the program has registered its own under those numbers.
void RegisterBarCursors();
// The cursor over an edit item's sizing edge: crUxBarEditSizing, registered
// (drawn) on its first use unless the program has registered its own.
QCursor EditSizingCursor();

// Direction: 0 left, 1 right, 2 up, 3 down.
void DrawScrollArrow(TCanvas &dc, const TRect &rect, int direction, bool enabled);
void DrawSubMenuArrow(TCanvas &dc, const TRect &rect, int size, bool enabled, bool selected);
// Horizontal: DrawText with flags | single line | vertical centre. Vertical: the
// text turned by 270 degrees; flags 0, 1, 2 place it at the top, centre, bottom.
void DrawCaptionText(TCanvas &dc, const QString &text, const TRect &rect, bool vertical, bool selected,
                     bool enabled, unsigned flags);
// Every pixel that differs from the transparent colour becomes grey.
void GrayBitmap(QImage &bitmap, TColor transparent);
// The image as PNG data; empty for an empty image.
QByteArray PngData(const QImage &image);
// A glyph (the bitmap when not null, else image index of the list) drawn into
// dest on a background brush filling bounds; disabled (normal false): embossed.
void DrawGlyph(TCanvas &dc, const TBrush &background, const TRect &bounds, TColor imageBkColor, bool grayed,
               bool normal, int imageIndex, const TImageList *images, const QImage &bitmap, const TRect &dest);
void DrawFrameRect(TCanvas &dc, TRect rect, int width);
// The checker brush of pressed buttons: highlight with button-face pixels where
// row and column have the same parity.
const TBrush &CheckerBrush();

// The desktop's sound of a menu opening or of a command chosen in a menu,
// played without waiting; nothing when the sound theme has none.
enum TuxBarMenuSound { msMenuPopup, msMenuCommand };
void PlayMenuSound(TuxBarMenuSound kind);

TRect GetWorkArea(const TPoint &point);
bool IsVerticalBar(const TCustomuxBarControl *control);
bool IsRotatedBar(const TCustomuxBarControl *control);
TuxBarItemVisible VisibleToItemVisible(bool visible);

// Frame metrics of floating windows.
int FrameWidth();
int FrameHeight();
int BorderWidth();
int SmallCaptionHeight();

// The root of a chain of bar windows (follows the parent bars).
TCustomuxBarControl *RootBarWindow(TCustomuxBarControl *control);
TCustomuxBarControl *ItemRootBarWindow(TuxBarItemControl *control);
