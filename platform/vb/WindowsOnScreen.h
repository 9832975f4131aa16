#pragma once
// Every window of the program opens inside the available area of its screen
// (the screen less its panels): a window about to be shown for the first time
// that would reach past that area is moved in, and made smaller when it is
// larger than the area (never below its minimum size). A window nobody placed
// opens centred over the window that owns it, or on the screen. Menus, tool
// tips and maximised or full-screen windows are left alone; windows the user
// moves later are never touched again.

class QWidget;

namespace vb {

// Installs the rule for the whole application (once; later calls do nothing).
void KeepWindowsOnScreen();

// Applies the rule to `window` now, as when it is shown.
void PlaceOnScreen(QWidget* window);

}  // namespace vb
