#include "desk/ui/system_focus.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace velt::ui {

namespace {

// The program's connection to the X server; null on another platform.
xcb_connection_t* xServer() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// xcb hands out replies and errors allocated with malloc.
struct FreeWithFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XReply = std::unique_ptr<T, FreeWithFree>;

bool isRoot(xcb_connection_t* server, xcb_window_t w) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(server)); it.rem > 0;
         xcb_screen_next(&it))
        if (it.data->root == w) return true;
    return false;
}

}  // namespace

bool systemFocusKnown() {
    return xServer() != nullptr;
}

SystemFocus systemFocus(const QWidget* window) {
    xcb_connection_t* server = xServer();
    if (server == nullptr || window == nullptr) return SystemFocus::Elsewhere;
    XReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(server, xcb_get_input_focus(server), nullptr));
    if (!focus) return SystemFocus::Elsewhere;
    const xcb_window_t on = focus->focus;
    if (on == XCB_NONE || on == XCB_INPUT_FOCUS_POINTER_ROOT || isRoot(server, on))
        return SystemFocus::Nowhere;
    const bool mine = window->internalWinId() != 0 && on == window->internalWinId();
    return mine ? SystemFocus::On : SystemFocus::Elsewhere;
}

void takeSystemFocus(const QWidget* window) {
    xcb_connection_t* server = xServer();
    if (server == nullptr || window == nullptr || window->internalWinId() == 0 ||
        !window->isVisible())
        return;
    // The current time, not the last event's: the request must win over the window manager's
    // own move, which came after that event. A window not viewable yet refuses it; that error
    // is taken here, so that it reaches no log.
    const xcb_void_cookie_t done = xcb_set_input_focus_checked(
        server, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->internalWinId()),
        XCB_CURRENT_TIME);
    XReply<xcb_generic_error_t> refused(xcb_request_check(server, done));
}

}  // namespace velt::ui
