// MeritWindow's host window: a fixed dialog-style frame with an empty caption, system menu,
// close and minimize buttons, owned by a hidden tool window so it has no taskbar button.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "win32_handle.h"

namespace merit::win32 {

class MeritWindow {
 public:
  struct Handlers {
    std::function<void(UINT_PTR timerId)> timer;
    // Key presses and releases (WM_KEYDOWN ... WM_SYSKEYUP): true when used.
    std::function<bool(UINT message, WPARAM key, LPARAM flags)> key = {};
    // WM_CONTEXTMENU's position: true when used.
    std::function<bool(LPARAM position)> contextMenu = {};
    // WM_GETOBJECT: the answer, or nothing for the system's default.
    std::function<std::optional<LRESULT>(WPARAM, LPARAM)> accessibleObject = {};
    // The outer size the window wants at a DPI, and the news that it now has that DPI
    // (after it has taken its new place).
    std::function<SIZE(UINT dpi)> sizeForDpi;
    std::function<void(UINT dpi)> dpiChanged;
  };

  MeritWindow(HINSTANCE instance, int left, int top, int width, int height, Handlers handlers);
  MeritWindow(const MeritWindow&) = delete;
  MeritWindow& operator=(const MeritWindow&) = delete;

  HWND handle() const { return window_.get(); }
  // For handlers that need the objects made after the window.
  Handlers& handlers() { return handlers_; }
  // The frame's width and height around the client area at a DPI.
  static SIZE frameSize(UINT dpi);
  // Moves and sizes the window; the size is kept even on a desktop smaller than it.
  void place(int left, int top, int width, int height);
  // False when the window or its hidden owner could not be created.
  explicit operator bool() const { return static_cast<bool>(window_); }

  // Runs the message loop until the window is gone; returns the exit code it posted.
  static int runMessageLoop();

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Handlers handlers_;
  int width_, height_;
  ::winapi::UniqueIcon bigIcon_, smallIcon_;
  ::winapi::UniqueWindow owner_;
  ::winapi::UniqueWindow window_;
};

}  // namespace merit::win32
