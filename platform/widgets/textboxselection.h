#pragma once
// Setting a text box's selection, and its text with a selection, each in one
// step: what a completion while typing does to the box at every key.
#include "platform/widgets/textbox.h"

// The selection from selStart over selLength characters, the caret at its
// end: the same as SetSelStart and SetSelLength one after the other (both
// clamped to the text), without collapsing the selection first.
void SetTextBoxSelection(TTextBox &box, int selStart, int selLength);

// Text set from code (as SetText: Modified stays, no OnChange) with that
// selection.
void SetTextBoxTextSelected(TTextBox &box, const QString &text, int selStart, int selLength);
