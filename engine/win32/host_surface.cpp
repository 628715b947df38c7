// Drawing goes by two roads, both rendering the scene's pending changes into the back
// buffer first: updateNow(), which the program calls (ControlUpdateCache) after it changes
// controls, puts the changed area on the window at once through the window's DC; WM_PAINT
// (the window uncovered, resized or invalidated) puts the invalid area on it.
//
// The back buffer is let go half a second to a second after the last frame (releaseCheck
// on a timer of the window's, its id the surface's address, apart from the small ids a
// host numbers its own timers with): at rest the window is painted only when uncovered,
// and a frame made in a fresh buffer costs the whole client area once.
//
// Pointer messages go to the tracker, which hit-tests, captures the mouse during a press
// and turns them into pending events; deliver() then calls the controls' handlers one
// event at a time. Handlers re-enter the engine: they may move the window, open a menu
// (a modal loop that sends this window more messages) or destroy controls, the host's
// last one included. So events are taken off the queue before their handler runs, those
// of a destroyed control are dropped by remove(), and the hook holds the surface alive
// until the message is handled.
#include "host_surface.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "win32_handle.h"
#include "window_dpi.h"
#include "window_hook.h"

namespace exui::win32 {
namespace {

uint32_t systemColour(int index) {
  const COLORREF c = GetSysColor(index);
  return 0xFF000000u | (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) |
         GetBValue(c);
}

SystemColours systemColours() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  const bool high = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
                    (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
  return {systemColour(COLOR_BTNFACE), systemColour(COLOR_BTNTEXT), high};
}

constexpr UINT kReleaseCheckMs = 500;

Size dragThreshold() {
  return {GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)};
}

Size clientSize(HWND window) {
  RECT r{};
  if (window) GetClientRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

int32_t eventCode(ControlKind kind, int32_t event) {
  return (kind == ControlKind::Window ? EXUI_EVENT_BASE_WINDOW : EXUI_EVENT_BASE) + event;
}

}  // namespace

HostSurface::HostSurface(HWND window)
    : window_(window),
      text_(std::make_unique<GdiTextRasterizer>()),
      scene_(*text_, 0),
      tracker_(dragThreshold(), scene_) {
  scene_.setSystemColours(systemColours());
  scene_.setTextDpi(static_cast<int32_t>(winapi::windowDpi(window_)));
  // A window whose procedure cannot be taken over stays unattached; the engine then
  // refuses controls on it rather than handing out ones that never paint or hear input.
  next_ = hookWindow(window_, *this);
  attached_ = next_ != nullptr;
}

HostSurface::~HostSurface() {
  if (window_ && releaseArmed_) KillTimer(window_, releaseTimer());
  if (window_ && attached_) unhookWindow(window_);
}

void HostSurface::adoptText(std::unique_ptr<GdiTextRasterizer> text) {
  if (!text) return;
  scene_.setTextRasterizer(*text);
  text_ = std::move(text);
}

void HostSurface::remove(ControlEntry* entry) {
  tracker_.forget(entry->control);
  std::erase_if(pending_, [&](const PointerEvent& e) { return e.control == entry->control; });
  scene_.remove(entry->control);
  std::erase(entries_, entry);
}

Rect HostSurface::renderChanges() {
  const Rect area = buffer_.render(scene_, clientSize(window_));
  if (!area.empty()) drew();
  return area;
}

void HostSurface::drew() {
  drewSinceCheck_ = true;
  if (releaseArmed_ || !window_) return;
  releaseArmed_ = SetTimer(window_, releaseTimer(), kReleaseCheckMs, nullptr) != 0;
}

void HostSurface::releaseCheck() {
  if (std::exchange(drewSinceCheck_, false)) return;
  KillTimer(window_, releaseTimer());
  releaseArmed_ = false;
  buffer_.release();
}

void HostSurface::updateNow() {
  if (!window_) return;
  const Rect area = renderChanges();
  if (area.empty() || !IsWindowVisible(window_)) return;
  winapi::WindowDc dc(window_);
  buffer_.blit(dc.get(), area);
}

void HostSurface::paint() {
  winapi::PaintDc dc(window_);
  renderChanges();
  const RECT& invalid = dc.area();
  buffer_.blit(dc.get(), Rect{invalid.left, invalid.top, invalid.right, invalid.bottom}
                             .intersected(buffer_.rect()));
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

ControlEntry* HostSurface::entryOf(const Control* control) const {
  auto entry = std::find_if(entries_.begin(), entries_.end(),
                            [&](ControlEntry* c) { return c->control == control; });
  return entry == entries_.end() ? nullptr : *entry;
}

ControlEntry* HostSurface::entryAt(Point client) const {
  const Control* hit = scene_.hitTest(client);
  return hit ? entryOf(hit) : nullptr;
}

void HostSurface::deliver() {
  while (!pending_.empty()) {
    PointerEvent e = pending_.front();
    pending_.erase(pending_.begin());
    ControlEntry* entry = entryOf(e.control);
    if (!entry || !entry->callback) continue;
    entry->callback(entry, eventCode(entry->kind, e.event), e.a1, e.a2, e.a3, e.a4);
  }
}

LRESULT HostSurface::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the back buffer covers the whole client area
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:  // high contrast turned on or off comes as a setting
      // Painted now: a program at rest asks for no drawing that would pick it up.
      if (scene_.setSystemColours(systemColours())) InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_TIMER:
      if (wParam != releaseTimer()) break;
      releaseCheck();
      return 0;  // the engine's own: the window's procedure never hears of it
    case WM_DPICHANGED:  // seen before the window's own procedure lays the controls out anew
      scene_.setTextDpi(static_cast<int32_t>(winapi::dpiOfDpiChanged(wParam)));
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
  return CallWindowProcW(next_, window, message, wParam, lParam);
}

}  // namespace exui::win32
