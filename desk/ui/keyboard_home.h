// Where the keyboard goes when a window closes. A window system hands the focus back to a parent
// window, but the program's windows have no parent widgets (they are only kept above their
// owners), so after a modal form or help closes no window would have the keyboard, and Tab,
// Enter and Alt keys would do nothing until the user clicked somewhere.
#pragma once

class QWidget;

namespace velt::ui {

class Form;

// The window that takes the keyboard after a window closes: `owner` (the window the closed one
// belonged to) when it is shown and enabled, else the topmost form shown modally, else the main
// window (the shown form that belongs to no other window, shown first). Null when none is shown.
QWidget* keyboardHome(QWidget* owner);

// Activates `window` and gives the focus to `control` when that is still a usable control of it,
// raising no focus events (moves between windows raise none). For a short while afterwards the
// window takes the window system's focus again whenever that finds itself on no window (a window
// manager moving it to the bare desktop after the hand-over).
void returnKeyboardTo(QWidget* window, QWidget* control);

// Activates keyboardHome(owner) and gives the focus back to the control that had it there,
// raising no focus events (moves between windows raise none).
void giveKeyboardBack(QWidget* owner);

}  // namespace velt::ui
