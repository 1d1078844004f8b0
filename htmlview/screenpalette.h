#pragma once
// The screen's colour depth and palette as the picture code sees them.
//
// A Linux screen is always true colour, so the depth is a setting: the program
// leaves it at 24, tests and tools choose 4 or 8 to run the reduced-colour paths
// as plain functions over images.
#include "platform/widgets/wintypes.h"

#include <QList>
#include <QRgb>

// A palette: up to 256 colours. An empty list stands for "no palette".
using TPalette = QList<QRgb>;

// 4, 8 or 24.
int ScreenDepthClass();
// Sets the depth from a bits-per-pixel figure (<= 4 -> 4, 5..8 -> 8, else 24) and
// builds or drops the screen palette accordingly.
void SetScreenDepth(int bitsPerPixel);
// The 256-entry screen palette on 8-bit screens, else empty.
const TPalette &ScreenPalette();

// The stock 20-colour system palette (first ten and last ten system colours).
const TPalette &DefaultSystemPalette();
// The 256-entry palette of an 8-bit screen: system colours at 0-9 and 246-255,
// a 215-colour cube at 10-224 and 21 greys at 225-245.
TPalette BuildScreenPalette();
// A copy of at most 256 entries; empty in, empty out.
TPalette DuplicatePalette(const TPalette &palette);

// Colours are the controls' TColor (platform/widgets/wintypes.h): red in the
// low byte, then green, then blue; 0x02000000 marks a palette-relative colour
// handed to a device.
constexpr TColor PaletteRelative = 0x02000000;
constexpr TColor RgbToColor(int r, int g, int b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }
inline QRgb ColorToRgb(TColor c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
