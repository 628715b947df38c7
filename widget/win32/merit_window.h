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
  };

  MeritWindow(HINSTANCE instance, int left, int top, int width, int height, Handlers handlers);
  MeritWindow(const MeritWindow&) = delete;
  MeritWindow& operator=(const MeritWindow&) = delete;

  HWND handle() const { return window_.get(); }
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
