// The window's two icons at its DPI: the small one of the caption and the taskbar, the big
// one of the task switcher, each at the size the system asks for at that DPI, so neither is
// a smaller frame blown up when the display is scaled.
#pragma once

#include <windows.h>

#include "win32_handle.h"

namespace merit::win32 {

// The sizes in pixels of the big and the small icon at a DPI.
struct IconSizes {
  int big = 0, little = 0;
};
IconSizes iconSizesForDpi(UINT dpi);

class WindowIcons {
 public:
  WindowIcons(HINSTANCE instance, UINT dpi);

  HICON big() const { return big_.get(); }
  HICON little() const { return little_.get(); }
  UINT dpi() const { return dpi_; }

  // Makes these the window's icons, in its class too (where the caption and Wine's window
  // manager look), and tells the system, which redraws the caption and the switcher.
  void showOn(HWND window) const;

 private:
  UINT dpi_;
  ::winapi::UniqueIcon big_, little_;
};

}  // namespace merit::win32
