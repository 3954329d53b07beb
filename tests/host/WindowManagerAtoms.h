#pragma once

/** Interns the atoms that a desktop's window manager would have created, on a display that runs
    without one (a bare Xvfb).

    JUCE's X11 windowing looks up the window-manager atoms (WM_PROTOCOLS, _NET_WM_STATE, ...) with
    "only if exists" and, for WM_PROTOCOLS, sets the property without checking the result, which a
    server without a window manager answers with BadAtom. Interning them first makes a bare server
    look like a desktop to JUCE, deterministically and without another process. The connection is
    held for the whole run, because the server drops its atoms when its last client disconnects.
*/
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* display = nullptr;
};
