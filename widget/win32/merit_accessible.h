// The window as screen readers see it, through WM_GETOBJECT: the client area named
// "Sandalby" with the fish (a push button whose default action knocks) and the counter
// (static text whose name is the counter's text). Made on the first request and kept
// until the window goes; a client that still holds it then gets "not connected" answers.
#pragma once

#include <windows.h>

#include <optional>

#include "accessibility_runtime.h"
#include "com_ptr.h"
#include "merit_widget.h"
#include "win32_form.h"

namespace merit::win32 {

class MeritAccessible;

class AccessibleWindow {
 public:
  AccessibleWindow(HWND window, Win32Form& form, MeritWidget& widget);
  AccessibleWindow(const AccessibleWindow&) = delete;
  AccessibleWindow& operator=(const AccessibleWindow&) = delete;
  ~AccessibleWindow();

  // The answer to WM_GETOBJECT for the client object; nothing for other objects, which
  // the system's default handling answers.
  std::optional<LRESULT> answer(WPARAM wParam, LPARAM lParam);
  // The window has the keyboard, so the fish has the focus: raised for screen readers.
  void focusMoved();

 private:
  HWND window_;
  Win32Form& form_;
  MeritWidget& widget_;
  bool tried_ = false;
  std::unique_ptr<AccessibilityRuntime> runtime_;
  winapi::ComPtr<MeritAccessible> object_;
};

}  // namespace merit::win32
