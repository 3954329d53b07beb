/*
 * Creates each listed atom on a connection of its own, so that later lookups that accept only
 * existing atoms find them. The connection is kept for the object's lifetime.
 */
#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

namespace
{
const char* const atomNames[] = {
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "WM_DELETE_WINDOW",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_ACTION_CLOSE",
    "_NET_WM_MOVERESIZE",
    "_NET_FRAME_EXTENTS",
    "_NET_WORKAREA",
    "_MOTIF_WM_HINTS",
};
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    auto* connection = XOpenDisplay (nullptr);

    if (connection == nullptr)
        return;

    for (auto* name : atomNames)
        XInternAtom (connection, name, False);

    // Waits until the server has handled every request. display is stored only after that, so the
    // destructor closes only a connection that was opened.
    XSync (connection, False);
    display = connection;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}
