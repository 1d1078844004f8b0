#pragma once
// The classic shortcut value: a virtual key code plus modifier bits (8192 Shift,
// 16384 Ctrl, 32768 Alt), as menus and bar items store it, and its German text
// ("Strg+S", "Umschalt+Entf", "Strg+Alt+F5").
#include <QString>
#include <cstdint>

using TShortCut = std::uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// Key plus modifiers; the key keeps its low byte only.
TShortCut MakeShortCut(int key, bool shift, bool ctrl, bool alt);
// The key part and the modifier part of a shortcut.
inline int ShortCutKey(TShortCut s) { return s & 0xFF; }
inline bool ShortCutHasShift(TShortCut s) { return s & scShift; }
inline bool ShortCutHasCtrl(TShortCut s) { return s & scCtrl; }
inline bool ShortCutHasAlt(TShortCut s) { return s & scAlt; }

// "Strg+S"; empty for 0 or for a key without a name.
QString ShortCutToText(TShortCut shortCut);
// The reverse; 0 for a text that names no key.
TShortCut TextToShortCut(const QString &text);
