#pragma once
// The shortcut value of a pressed key with its shift state, as edits compare it
// with their click keys.
#include "platform/runtime/shortcut.h"
#include "platform/widgets/wintypes.h"

inline TShortCut ShortCut(Word key, TShiftState shift)
{
    return MakeShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
}
