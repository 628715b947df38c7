#include "merit_window.h"

#include <algorithm>
#include <utility>

#include "window_dpi.h"

namespace merit::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"SandalbyMeritWindow";
constexpr wchar_t kOwnerClass[] = L"SandalbyOwner";
// A popup with a caption: the same frame as an overlapped window, and under an X window
// manager an owned popup is a dialog (Wine's window type), which the manager focuses when
// it maps it, taskbar button or not. An owned overlapped window is a normal window that
// skips the taskbar, and openbox maps those without the keyboard.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

bool escapeAlone(WPARAM key) {
  return key == VK_ESCAPE && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0 &&
         GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_LWIN) >= 0 && GetKeyState(VK_RWIN) >= 0;
}

}  // namespace

MeritWindow::MeritWindow(HINSTANCE instance, int left, int top, int width, int height,
                         Events& events)
    : events_(&events),
      width_(width),
      height_(height),
      instance_(instance),
      icons_(instance, winapi::expectedWindowDpi()) {
  WNDCLASSEXW owner{};
  owner.cbSize = sizeof owner;
  owner.lpfnWndProc = DefWindowProcW;
  owner.hInstance = instance;
  owner.lpszClassName = kOwnerClass;
  RegisterClassExW(&owner);
  // Owned top-level windows get no taskbar button; the owner itself is a hidden tool window.
  owner_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0,
                               nullptr, nullptr, instance, nullptr));
  if (!owner_) return;  // without it the window would get a taskbar button

  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = windowProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.hIcon = icons_.big();
  cls.hIconSm = icons_.little();
  cls.lpszClassName = kWindowClass;
  RegisterClassExW(&cls);
  window_.reset(CreateWindowExW(0, kWindowClass, L"", kStyle, left, top, width, height,
                                owner_.get(), nullptr, instance, this));
  // Creation clamps the size to the desktop before this window can answer
  // WM_GETMINMAXINFO; setting it again keeps the stored size on a small desktop.
  if (window_) place(left, top, width, height);
  // The icons stay with the class, where the caption and Wine's window manager take them
  // from; WM_GETICON answers with them (sending WM_SETICON would make Wine convert both
  // again for the display, a few milliseconds of start-up), unless the window opened at
  // another DPI than expected.
  if (window_) showIconsAt(winapi::windowDpi(window_.get()));
}

void MeritWindow::showIconsAt(UINT dpi) {
  if (dpi == icons_.dpi()) return;
  WindowIcons fresh(instance_, dpi);
  fresh.showOn(window_.get());
  icons_ = std::move(fresh);  // the old icons go once nothing shows them
}

SIZE MeritWindow::frameSize(UINT dpi) { return winapi::frameSizeForDpi(kStyle, 0, dpi); }

void MeritWindow::fitClient(SIZE client) {
  // The frame as the system draws it on this window, whatever DPI it was drawn for.
  RECT outer{}, inner{};
  if (!GetWindowRect(window_.get(), &outer) || !GetClientRect(window_.get(), &inner)) return;
  const LONG width = client.cx + (outer.right - outer.left) - inner.right;
  const LONG height = client.cy + (outer.bottom - outer.top) - inner.bottom;
  const LONG oldWidth = outer.right - outer.left, oldHeight = outer.bottom - outer.top;
  if (width == oldWidth && height == oldHeight) return;
  place(outer.left + (oldWidth - width) / 2, outer.top + (oldHeight - height) / 2, width, height);
}

void MeritWindow::place(int left, int top, int width, int height) {
  width_ = width;
  height_ = height;
  RECT now{};
  if (GetWindowRect(window_.get(), &now) && now.left == left && now.top == top &&
      now.right - now.left == width && now.bottom - now.top == height) {
    return;  // already there: moving it would only cost the messages
  }
  SetWindowPos(window_.get(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int MeritWindow::runMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK MeritWindow::windowProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MeritWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_.release();  // the window is already going away
    PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Nothing may unwind into the system's message dispatch (it has no frames our runtime
  // can pass): a handler that fails leaves the message to the system, and the program
  // goes on.
  try {
    return self->handle(window, message, wParam, lParam);
  } catch (...) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT MeritWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (escapeAlone(wParam)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
      }
      if (events_ && events_->key(message, wParam, lParam)) return 0;
      break;
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (events_ && events_->key(message, wParam, lParam)) return 0;
      break;
    case WM_CONTEXTMENU:
      if (events_ && events_->contextMenu(lParam)) return 0;
      break;
    case WM_GETOBJECT:
      if (events_) {
        if (const auto answer = events_->accessibleObject(wParam, lParam)) return *answer;
      }
      break;
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? icons_.big() : icons_.little());
    case WM_GETMINMAXINFO: {
      // Keep the stored outer size even on a desktop smaller than the window.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMaxTrackSize.x = (std::max)(info->ptMaxTrackSize.x, static_cast<LONG>(width_));
      info->ptMaxTrackSize.y = (std::max)(info->ptMaxTrackSize.y, static_cast<LONG>(height_));
      return 0;
    }
    case WM_GETDPISCALEDSIZE:
      // The size for the new DPI is the program's own, not the old one scaled.
      if (events_) {
        *reinterpret_cast<SIZE*>(lParam) = events_->sizeForDpi(LOWORD(wParam));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      place(suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top);
      const UINT dpi = winapi::dpiOfDpiChanged(wParam);
      showIconsAt(dpi);
      if (events_) events_->dpiChanged(dpi);
      return 0;
    }
    case WM_TIMER:
      if (events_) events_->timer(wParam);
      return 0;
    case WM_SETFOCUS:
      if (events_) events_->focused();
      break;
    case WM_DESTROY:
      if (events_) events_->destroyed();
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace merit::win32
