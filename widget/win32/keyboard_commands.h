// The window's keys: Space and Enter knock, Shift+F10 and the Menu key open the popup at
// the fish's centre (the keyboard has no pointer position to open it at).
#pragma once

#include <windows.h>

#include "merit_widget.h"
#include "win32_form.h"

namespace merit::win32 {

class KeyboardCommands {
 public:
  KeyboardCommands(HWND window, Win32Form& form, MeritWidget& widget)
      : window_(window), form_(form), widget_(widget) {}

  // WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP; true when the key was used here, and
  // the system's own handling must not see it.
  bool onKey(UINT message, WPARAM key, LPARAM flags);
  // WM_CONTEXTMENU; true for the keyboard's form (no position), which opens the popup.
  bool onContextMenu(LPARAM position);

 private:
  HWND window_;
  Win32Form& form_;
  MeritWidget& widget_;
  WPARAM menuKeyDown_ = 0;  // the key whose press opened the popup, until it is released
};

}  // namespace merit::win32
