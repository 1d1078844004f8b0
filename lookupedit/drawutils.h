#pragma once
// Drawing helpers of the speed button and the lookup list: the parent's pixels
// under a control, colour-keyed bitmaps, embossed ("disabled") images, text
// shortened with three dots and the check for an active window.
#include "platform/widgets/canvas.h"
#include "platform/widgets/imagelist.h"

class QWidget;

// A transparent colour that means "none" and one that means "the bitmap's
// bottom-left pixel".
constexpr TColor kNoTransparentColor = clNone;
constexpr TColor kBottomLeftTransparentColor = clDefault;

inline int RectWidth(const TRect &r) { return r.right - r.left; }
inline int RectHeight(const TRect &r) { return r.bottom - r.top; }

// The colour as RGB with the palette-relative flag 0x02000000.
COLORREF PaletteRelativeColor(TColor color);

// Text cut from the end and followed by "..." until it fits; "..." at the least.
QString ShortenTextToWidth(const QString &text, const TCanvas &canvas, int maxWidth);

// Renders what lies under the control: its parent and the parent's children
// below it in z-order, in the control's coordinates.
void PaintParentBackground(QWidget *control, TCanvas &canvas);

// Draws a source rectangle of a bitmap stretched into a destination rectangle
// with the pixels of the transparent colour left out (kNoTransparentColor: a
// plain copy; kBottomLeftTransparentColor: the bottom-left pixel's colour; a
// monochrome bitmap keys on white). Sizes below 1 take the bitmap's.
void StretchBitmapKeyed(TCanvas &canvas, int x, int y, int w, int h, const QImage &bitmap, int sx, int sy, int sw,
                        int sh, TColor transparent);
void DrawBitmapKeyed(TCanvas &canvas, int x, int y, const QImage &bitmap, TColor transparent);

// A bitmap of the source's size filled with back, on which the shape of the
// source (its pixels of the key colour; white for a monochrome one) is drawn at (1, 1) in highlight
// (when asked) and at (0, 0) in shadow.
QImage MakeEmbossedBitmap(const QImage &source, TColor key, TColor back, bool drawHighlight, TColor shadow,
                          TColor highlight);
// Key black, back button face, shadow and highlight of the buttons.
QImage MakeDisabledBitmap(const QImage &source);
// The same directly on a canvas, with the image's opaque pixels as the shape.
void DrawImageEmbossed(const TImageList &images, TCanvas &canvas, int x, int y, int index, bool drawHighlight,
                       TColor shadow, TColor highlight);

// True when the application has an active window.
bool ThreadOwnsActiveWindow();
