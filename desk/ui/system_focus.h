// The window system's own record of the window that takes the keys. Qt learns of a focus change
// only from the window system's events, and its activation of a window carries the time of the
// last event it saw, so a window manager that moves the focus in the meantime (to the bare
// desktop, when the window under the pointer has just closed) wins over it. Under X these read
// and set the server's input focus directly; elsewhere (the offscreen platform) there is no such
// record and Qt's is the one.
#pragma once

class QWidget;

namespace velt::ui {

enum class SystemFocus {
    On,         // on the window
    Nowhere,    // on no window: none, or the bare desktop (the root)
    Elsewhere,  // on another window; also wherever the window system keeps no record of its own
};

// Where the window system's input focus is, seen from `window` (a top-level window).
SystemFocus systemFocus(const QWidget* window);

// Gives `window` the window system's input focus now, whoever moved it last. Nothing when the
// window system keeps no record of its own, or the window is not on screen.
void takeSystemFocus(const QWidget* window);

// True when the window system keeps a record of its own (X).
bool systemFocusKnown();

}  // namespace velt::ui
