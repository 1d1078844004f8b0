#pragma once
// Drawing helpers shared by the tree list, the grid and the in-place editors:
// cell text with one flags word, bitmaps with a transparent colour over a brush,
// image-list images, the halftone overlay, shadow strips and the placement of
// popups inside the work area of their monitor.
#include "platform/widgets/canvas.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/screenhelpers.h"
#include <QImage>

// DrawCellText flags.
enum : unsigned {
    CTF_LEFT = 0x0000, CTF_CENTER = 0x0001, CTF_RIGHT = 0x0002, CTF_ALIGNMASK = 0x0003,
    CTF_TOP = 0x0000, CTF_VCENTER = 0x0004, CTF_BOTTOM = 0x0008, CTF_WORDWRAP = 0x0010, CTF_VERTMASK = 0x001C,
    CTF_END_ELLIPSIS = 0x0100, CTF_PATH_ELLIPSIS = 0x0200, CTF_FOCUSRECT = 0x0400, CTF_FOCUSTEXT = 0x0800,
    CTF_TRANSPARENT = 0x1000, CTF_PREFIX = 0x2000, CTF_MEASURE = 0x4000, CTF_KEEPBKMODE = 0x8000
};

// Grows the bitmap to at least the given size (never shrinks; keeps its pixels).
void EnsureBitmapSize(QImage &bitmap, int width, int height);

// Replaces every second pixel of the rectangle (the halftone checkerboard) by the
// colour and keeps the others.
void DrawHalftoneOverlay(TCanvas &dc, const TRect &rect, TColor color);

// Draws the bitmap at the rectangle's top-left corner; its pixels of the
// transparent colour (clDefault: the bottom-left pixel's colour) show the brush.
void DrawBitmapOnBrush(TCanvas &dc, const TBrush &brush, const TRect &rect, const QImage &bitmap,
                       TColor transparentColor = clDefault);

// Like DrawBitmapOnBrush, but the whole outer rectangle is composed off screen
// (brush, then the bitmap at rect's place inside it) and copied in one piece.
void DrawBitmapInRect(TCanvas &dc, const TBrush &brush, const TRect &outerRect, const QImage &bitmap,
                      const TRect &rect, TColor transparentColor = clDefault);

// One text in a text rectangle inside a background rectangle (flags CTF_xxx).
// length <= 0 means the whole text. In measure mode the height the background
// rectangle needs is returned (0 for an empty text) and the measured text height
// stored into heightOut when given; when drawing the result is 0.
int DrawCellText(TCanvas &dc, const QString &text, int length, int *heightOut, TColor textColor,
                 TColor backColor, const TFont &font, const TBrush &brush, unsigned flags,
                 const TRect &textRect, const TRect &backRect);

// Moves a popup's wanted top-left corner (normally the owner's bottom-left
// corner) into the work area of its monitor; it goes above the owner when it
// does not fit below.
void PlacePopupInWorkArea(TPoint &point, int width, int height, int ownerHeight);
// The same inside a given work area.
void PlacePopupInRect(TPoint &point, int width, int height, int ownerHeight, const TRect &workArea);

// One image of the list at its natural size with the list's own colours and
// drawing style; nothing when the list has no images to draw from.
void DrawImageListImage(TCanvas &dc, int x, int y, const TImageList &imageList, int index);

// Fills a strip of the given size along the bottom edge and one along the right
// edge of the rectangle.
void FillShadowStrips(TCanvas &dc, const TRect &rect, int size, const TBrush &brush);
