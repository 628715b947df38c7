// The engine's procedure in front of a host window's own. It is put there by replacing the
// window's procedure (GWLP_WNDPROC) and finds its host again in a small table of hooked
// windows, rather than through comctl32's subclassing, whose loading alone cost about
// 3 MiB and a third of the start-up under Wine, or window properties, each read of which
// is a trip to wineserver there. Every message goes to the window's HostSurface first,
// which hands it on to the procedure the window had before. One GUI thread.
#pragma once

#include <windows.h>

namespace exui::win32 {

class HostSurface;

// Puts the hook on the window for its host. Returns the window's own procedure, which the
// host hands every message on to, or null when the hook could not be put on.
WNDPROC hookWindow(HWND window, HostSurface& host);

// Takes the hook off for a host that goes: the window's own procedure comes back, unless
// another was put above ours since; then ours stays in the chain and only hands messages on.
void unhookWindow(HWND window);

// The procedure itself, which the host befriends to hand it the window's messages.
LRESULT CALLBACK hookedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace exui::win32
