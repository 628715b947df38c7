#include "host_surface.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "measurement_setting.h"
#include "window_dpi.h"

namespace exui::win32 {
namespace {

// The host windows whose procedure is ours, with the procedure each had before. The
// window procedure is replaced directly rather than through comctl32's subclassing,
// whose loading alone took a third of the start-up under Wine; window properties are
// not used either, as each read of one is a trip to wineserver there. One GUI thread.
struct Hooked {
  HWND window;
  WNDPROC next;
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

uint32_t buttonFace() {
  COLORREF c = GetSysColor(COLOR_BTNFACE);
  return 0xFF000000u | (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) |
         GetBValue(c);
}

Size dragThreshold() {
  return {GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)};
}

int32_t eventCode(ControlKind kind, int32_t event) {
  return (kind == ControlKind::Window ? EXUI_EVENT_BASE_WINDOW : EXUI_EVENT_BASE) + event;
}

}  // namespace

HostSurface::HostSurface(HWND window)
    : window_(window),
      next_(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC))),
      scene_(text_, buttonFace()),
      tracker_(dragThreshold(), scene_) {
  scene_.setTextDpi(static_cast<int32_t>(winapi::windowDpi(window_)));
  // A window whose procedure cannot be taken over stays unattached; the engine then
  // refuses controls on it rather than handing out ones that never paint or hear input.
  if (!next_) return;
  hooked().push_back({window_, next_, this});
  attached_ = SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc)) != 0;
  if (!attached_) hooked().pop_back();
}

HostSurface::~HostSurface() {
  if (!window_ || !attached_) return;
  // Put the window's procedure back, unless another was put above ours since: then ours
  // stays in the chain and only hands messages on.
  if (GetWindowLongPtrW(window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(windowProc)) {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next_));
    std::erase_if(hooked(), [&](const Hooked& h) { return h.window == window_; });
  } else if (Hooked* h = findHooked(window_)) {
    h->host = nullptr;
  }
}

void HostSurface::remove(ControlEntry* entry) {
  tracker_.forget(entry->control);
  std::erase_if(pending_, [&](const PointerEvent& e) { return e.control == entry->control; });
  scene_.remove(entry->control);
  std::erase(entries_, entry);
}

Size HostSurface::clientSize() const {
  RECT r{};
  if (window_) GetClientRect(window_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

Rect HostSurface::flush() {
  const Size size = clientSize();
  if (size.empty()) return {};
  Rect area = scene_.takeDirty();
  if (fullRepaintForMeasurement()) area = Rect{0, 0, size.width, size.height};
  if (buffer_.size() != size) {
    buffer_ = Image(size.width, size.height);
    area = buffer_.rect();
  }
  area = area.intersected(buffer_.rect());
  if (!area.empty()) scene_.render(buffer_, area);
  return area;
}

void HostSurface::blit(HDC dc, Rect area) const {
  if (area.empty() || buffer_.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = buffer_.width;
  info.bmiHeader.biHeight = -buffer_.height;  // top-down, rows as the buffer holds them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // With a top-down DIB, the scan lines passed start at the area's top row.
  const uint32_t* firstRow = buffer_.row(area.top);
  SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(area.width()),
                    static_cast<DWORD>(area.height()), area.left, 0, 0,
                    static_cast<UINT>(area.height()), firstRow, &info, DIB_RGB_COLORS);
}

void HostSurface::updateNow() {
  if (!window_) return;
  const Rect area = flush();
  if (area.empty() || !IsWindowVisible(window_)) return;
  winapi::WindowDc dc(window_);
  blit(dc.get(), area);
}

void HostSurface::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  flush();
  blit(dc, Rect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom}
               .intersected(buffer_.rect()));
  EndPaint(window_, &ps);
}

void HostSurface::pointer(UINT message, LPARAM lParam) {
  const Point client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  POINT s{client.x, client.y};
  ClientToScreen(window_, &s);
  const Point screen{s.x, s.y};
  Control* hit = scene_.hitTest(client);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a fast second click is a press like any other
      tracker_.leftDown(hit, client, screen, pending_);
      if (tracker_.capturing()) SetCapture(window_);
      break;
    case WM_MOUSEMOVE:
      if (!trackingLeave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
      }
      tracker_.move(hit, client, screen, pending_);
      break;
    case WM_LBUTTONUP:
      tracker_.leftUp(hit, client, screen, pending_);
      if (GetCapture() == window_) ReleaseCapture();
      break;
    case WM_RBUTTONUP:
      tracker_.rightUp(hit, client, screen, pending_);
      break;
    default:
      break;
  }
  deliver();
}

void HostSurface::deliver() {
  // Handlers may move the window, open a menu or destroy controls: events are taken one
  // at a time, and those of destroyed controls are dropped by remove().
  while (!pending_.empty()) {
    PointerEvent e = pending_.front();
    pending_.erase(pending_.begin());
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](ControlEntry* c) { return c->control == e.control; });
    if (entry == entries_.end() || !(*entry)->callback) continue;
    (*entry)->callback(*entry, eventCode((*entry)->kind, e.event), e.a1, e.a2, e.a3, e.a4);
  }
}

LRESULT CALLBACK HostSurface::windowProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  const Hooked* found = findHooked(window);
  if (!found) return DefWindowProcW(window, message, wParam, lParam);
  const Hooked h = *found;
  if (message == WM_NCDESTROY) {
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(windowProc))
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(h.next));
    std::erase_if(hooked(), [&](const Hooked& e) { return e.window == window; });
    if (h.host) h.host->window_ = nullptr;
    return CallWindowProcW(h.next, window, message, wParam, lParam);
  }
  if (!h.host) return CallWindowProcW(h.next, window, message, wParam, lParam);
  // Held until the message is handled: its handlers may destroy the host's last control.
  const std::shared_ptr<HostSurface> host = h.host->weak_from_this().lock();
  if (!host) return CallWindowProcW(h.next, window, message, wParam, lParam);
  // Nothing may throw through the system's message dispatch: a paint whose back buffer
  // cannot be allocated leaves the window to its own procedure.
  try {
    return host->handle(message, wParam, lParam);
  } catch (...) {
    return CallWindowProcW(h.next, window, message, wParam, lParam);
  }
}

LRESULT HostSurface::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the back buffer covers the whole client area
    case WM_SYSCOLORCHANGE:
      // Painted now: a program at rest asks for no drawing that would pick it up.
      scene_.setBackground(buttonFace());
      InvalidateRect(window_, nullptr, FALSE);
      break;
    case WM_DPICHANGED:  // seen before the window's own procedure lays the controls out anew
      scene_.setTextDpi(HIWORD(wParam));
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      pointer(message, lParam);
      break;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      tracker_.pointerLeftWindow(pending_);
      deliver();
      break;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != window_) {
        tracker_.captureLost(pending_);
        deliver();
      }
      break;
    default:
      break;
  }
  return CallWindowProcW(next_, window_, message, wParam, lParam);
}

}  // namespace exui::win32
