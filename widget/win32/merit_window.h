// MeritWindow's host window: a fixed dialog-style frame with an empty caption, system menu,
// close and minimize buttons, owned by a hidden tool window so it has no taskbar button.
#pragma once

#include <windows.h>

#include <functional>

#include "win32_handle.h"

namespace merit::win32 {

class MeritWindow {
 public:
  struct Handlers {
    std::function<void(UINT_PTR timerId)> timer;
    // The outer size the window wants at a DPI, and the news that it now has that DPI
    // (after it has taken its new place).
    std::function<SIZE(UINT dpi)> sizeForDpi;
    std::function<void(UINT dpi)> dpiChanged;
  };

  MeritWindow(HINSTANCE instance, int left, int top, int width, int height, Handlers handlers);
  MeritWindow(const MeritWindow&) = delete;
  MeritWindow& operator=(const MeritWindow&) = delete;

  HWND handle() const { return window_.get(); }
  // The frame's width and height around the client area at a DPI.
  static SIZE frameSize(UINT dpi);
  // Moves and sizes the window; the size is kept even on a desktop smaller than it.
  void place(int left, int top, int width, int height);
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
