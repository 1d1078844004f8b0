#pragma once
// The bar hooks: one application event filter, installed by the first bar
// manager and removed with the last. It sees keys before the focus widget
// (item shortcuts on every form, Alt and F10 for the menu bar, Alt+letter
// accelerators, keys meant for an open menu) and mouse presses and releases
// (a press outside the open menus closes them; a right click there is
// swallowed with its context-menu event).

// Called by the managers as they come and go.
void AttachBarHooks();
void DetachBarHooks();
bool BarHooksInstalled();
