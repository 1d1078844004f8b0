#pragma once
// Icon helpers of the lookup list's pictures: the size of an icon, an icon
// read at its natural size from its file bytes (the entry that suits the
// screen is picked from the directory and decoded with Qt), and the cursors of
// the edits, registered under the numbers 14000 and 14001.
#include "platform/widgets/wintypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

constexpr TCursor crCeHand = 14000;   // "CE_HANDCUR"
constexpr TCursor crCeDrag = 14001;   // "CE_DRAGCUR"

// Registers the two cursors once (called by the controls that use them).
void RegisterCeCursors();

// The clipboard format name under which icons are exchanged.
QString IconClipboardFormat();

int RowBytes(int bits);                      // ((bits + 31) div 32) x 4
int PaletteEntryCount(int bitsPerPixel);     // 2, 16, 256 for 1, 4, 8; else 0

// The icon's size; the standard icon size for a null image.
TSize QueryIconSize(const QImage &icon);

// One entry of an icon directory.
struct TIconDirEntry
{
    int Width = 0, Height = 0;
    int ColorCount = 0;                      // the colour byte with the reserved byte, 16 bits
    int Planes = 0, BitCount = 0;
    quint32 BytesInRes = 0, ImageOffset = 0;
};

// The screen colours for planes x bits per pixel: 0 for 24, else
// 1 shl (n mod 32) kept in 16 bits.
int IconScreenColors(int planesTimesBits);
// The entry drawn on such a screen: the first whose colour count equals the
// screen colours, else the richest one that does not exceed them, else 0.
int ChooseIconEntry(const QList<TIconDirEntry> &entries, int screenColors);

// The standard application icon (32 x 32).
QImage StandardApplicationIcon();
// The icon of an icon file's bytes at its natural size. Type 0 and any damage
// (a count, offset or size that the data do not hold, an entry Qt cannot
// decode) give the standard application icon; a type other than 0 and 1 is
// decoded as a whole. screenBits: planes x bits per pixel of the screen
// (-1: the primary screen's depth).
QImage IconAtNaturalSize(const QByteArray &iconFile, int screenBits = -1);
