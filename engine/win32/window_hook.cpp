#include "window_hook.h"

#include <memory>
#include <vector>

#include "host_surface.h"

namespace exui::win32 {
namespace {

struct Hooked {
  HWND window;
  WNDPROC next;       // the procedure the window had before ours
  HostSurface* host;  // null once the host is gone while another procedure sits above ours
};

std::vector<Hooked>& hooked() {
  static std::vector<Hooked> windows;
  return windows;
}

Hooked* findHooked(HWND window) {
  for (Hooked& h : hooked())
    if (h.window == window) return &h;
  return nullptr;
}

void forgetHooked(HWND window) {
  std::erase_if(hooked(), [&](const Hooked& h) { return h.window == window; });
}

LONG_PTR asLong(WNDPROC procedure) { return reinterpret_cast<LONG_PTR>(procedure); }

// Puts the window's own procedure back if ours is the one on top; true when it was.
bool restoreIfOnTop(HWND window, WNDPROC next) {
  if (GetWindowLongPtrW(window, GWLP_WNDPROC) != asLong(hookedWindowProc)) return false;
  SetWindowLongPtrW(window, GWLP_WNDPROC, asLong(next));
  return true;
}

}  // namespace

WNDPROC hookWindow(HWND window, HostSurface& host) {
  const auto next = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  if (!next) return nullptr;
  // In the table first: the window may be sent a message as soon as the procedure is ours.
  hooked().push_back({window, next, &host});
  if (SetWindowLongPtrW(window, GWLP_WNDPROC, asLong(hookedWindowProc)) != 0) return next;
  hooked().pop_back();
  return nullptr;
}

void unhookWindow(HWND window) {
  Hooked* h = findHooked(window);
  if (!h) return;
  if (restoreIfOnTop(window, h->next))
    forgetHooked(window);
  else
    h->host = nullptr;
}

LRESULT CALLBACK hookedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Hooked* found = findHooked(window);
  if (!found) return DefWindowProcW(window, message, wParam, lParam);
  const Hooked h = *found;  // a copy: handlers may change the table
  if (message == WM_NCDESTROY) {
    restoreIfOnTop(window, h.next);
    forgetHooked(window);
    if (h.host) h.host->windowDestroyed();
    return CallWindowProcW(h.next, window, message, wParam, lParam);
  }
  if (!h.host) return CallWindowProcW(h.next, window, message, wParam, lParam);
  // Held until the message is handled: its handlers may destroy the host's last control.
  const std::shared_ptr<HostSurface> host = h.host->weak_from_this().lock();
  if (!host) return CallWindowProcW(h.next, window, message, wParam, lParam);
  // Nothing may throw through the system's message dispatch: a paint whose back buffer
  // cannot be allocated leaves the window to its own procedure.
  try {
    return host->handle(window, message, wParam, lParam);
  } catch (...) {
    return CallWindowProcW(h.next, window, message, wParam, lParam);
  }
}

}  // namespace exui::win32
