#pragma once
// The manager's block of a form text: its properties, the bars with their
// links and the categories, and the items as child objects. Only values that
// differ from their defaults are written (Font and UseSystemFont always).
#include "platform/runtime/formtext.h"

class TuxBarManager;

// What is written of the items: everything (Full), or only what a reset to
// the design reads (Layout): each item's name and class, for the links that
// name it, and a sub-item's links; a reset takes everything else from the
// items of the form itself.
enum class TBarFormContent { Full, Layout };
TFormObject WriteBarManagerForm(const TuxBarManager &manager, TBarFormContent content = TBarFormContent::Full);
// Reads into a manager that has no bars and no items yet: creates the items,
// then sets the properties (bars and links name their items), all inside the
// manager's loading brackets, whose end applies the parked values. Raises
// EReadError for bad syntax, unknown classes, properties and values.
void ReadBarManagerForm(TuxBarManager &manager, const TFormObject &object);
