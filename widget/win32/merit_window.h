// MeritWindow's host window: a fixed dialog-style frame with an empty caption, system menu,
// close and minimize buttons, owned by a hidden tool window so it has no taskbar button.
#pragma once

#include <windows.h>

#include <optional>

#include "win32_handle.h"
#include "window_icons.h"

namespace merit::win32 {

class MeritWindow {
 public:
  // What the window hands on, straight from its window procedure, to the program that
  // owns it.
  class Events {
   public:
    virtual void timer(UINT_PTR id) = 0;
    // Key presses and releases (WM_KEYDOWN ... WM_SYSKEYUP): true when used.
    virtual bool key(UINT message, WPARAM key, LPARAM flags) = 0;
    // WM_CONTEXTMENU's position: true when used.
    virtual bool contextMenu(LPARAM position) = 0;
    // WM_GETOBJECT: the answer, or nothing for the system's default.
    virtual std::optional<LRESULT> accessibleObject(WPARAM wParam, LPARAM lParam) = 0;
    // The outer size the window wants at a DPI, and the news that it now has that DPI
    // (after it has taken its new place, which it may still fit to its client area).
    virtual SIZE sizeForDpi(UINT dpi) = 0;
    virtual void dpiChanged(UINT dpi) = 0;
    // The window has the keyboard focus (WM_SETFOCUS).
    virtual void focused() = 0;
    // WM_DESTROY: the window is going; nothing it hands out may outlive it.
    virtual void destroyed() = 0;

   protected:
    ~Events() = default;
  };

  MeritWindow(HINSTANCE instance, int left, int top, int width, int height, Events& events);
  MeritWindow(const MeritWindow&) = delete;
  MeritWindow& operator=(const MeritWindow&) = delete;

  HWND handle() const { return window_.get(); }
  // Hands nothing on any more: for an owner that goes away before the window.
  void detach() { events_ = nullptr; }
  // The frame's width and height around the client area at a DPI.
  static SIZE frameSize(UINT dpi);
  // Moves and sizes the window; the size is kept even on a desktop smaller than it.
  void place(int left, int top, int width, int height);
  // Resizes the window about its centre so its client area has this size inside the
  // frame the system really draws on it, which may be of another DPI than the window's
  // (Windows 10 1607 leaves the frame unscaled).
  void fitClient(SIZE client);
  // False when the window or its hidden owner could not be created.
  explicit operator bool() const { return static_cast<bool>(window_); }

  // Runs the message loop until the window is gone; returns the exit code it posted.
  static int runMessageLoop();

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Loads the icons at a DPI the window now has and shows them in place of the old ones.
  void showIconsAt(UINT dpi);

  Events* events_;
  int width_, height_;
  HINSTANCE instance_;
  WindowIcons icons_;
  ::winapi::UniqueWindow owner_;
  ::winapi::UniqueWindow window_;
};

}  // namespace merit::win32
