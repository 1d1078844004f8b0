#pragma once
// The value types, resource texts and error class of the bar library.
#include "platform/runtime/exception.h"
#include <QString>
#include <cstdint>

enum TuxBarDockingStyle : std::uint8_t { dsNone, dsLeft, dsTop, dsRight, dsBottom };
// A set of docking styles: bit (1 << style).
using TuxBarDockingStyles = std::uint8_t;
inline constexpr TuxBarDockingStyles DockingStyleBit(TuxBarDockingStyle s) { return TuxBarDockingStyles(1u << s); }
inline constexpr bool InDockingStyles(TuxBarDockingStyles set, TuxBarDockingStyle s) { return set & DockingStyleBit(s); }
inline constexpr bool IsVerticalStyle(TuxBarDockingStyle s) { return s == dsLeft || s == dsRight; }
inline constexpr bool IsHorizontalDockStyle(TuxBarDockingStyle s) { return s == dsTop || s == dsBottom; }

enum TuxBarPaintStyle : std::uint8_t { psStandard, psCaption, psCaptionInMenu, psCaptionGlyph };
enum TuxBarItemVisible : std::uint8_t { ivNever, ivInCustomizing, ivAlways };
enum TuxBarManagerStyle : std::uint8_t { bmsStandard, bmsEnhanced };
enum TuxBarMenuAnimations : std::uint8_t { maNone, maRandom, maUnfold, maSlide };
enum TuxBarButtonStyle : std::uint8_t { bsDefault, bsChecked, bsDropDown };
enum TuxBarGlyphLayout : std::uint8_t { glLeft, glRight, glTop, glBottom };

// The per-link overrides: a one-byte set.
using TuxBarUserDefines = std::uint8_t;
enum : TuxBarUserDefines { udCaption = 1, udGlyph = 2, udPaintStyle = 4, udWidth = 8 };

// Raised by the bar library; texts from the resource table below.
class EuxBarError : public Exception
{
public:
    using Exception::Exception;
};

// The library's texts by their resource number.
QString uxBarResString(int id);

// Cursors the library registers (SetScreenCursor).
constexpr int crUxBarDrag = 1041, crUxBarDragCopy = 1042, crUxBarDragNoDrop = 1043, crUxBarEditSizing = 1044;
