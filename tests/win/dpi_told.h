// Tells a window that it now has another DPI, the way Windows tells it when the window goes
// to a monitor of another scale: WM_GETDPISCALEDSIZE, then WM_DPICHANGED with a rectangle
// of that size about the same centre.
#pragma once

#include <windows.h>

#include "window_dpi.h"

inline void tellWindowItsDpi(HWND window, UINT dpi) {
  SIZE size{};
  SendMessageW(window, WM_GETDPISCALEDSIZE, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&size));
  RECT rect{};
  GetWindowRect(window, &rect);
  const LONG left = rect.left + (rect.right - rect.left - size.cx) / 2;
  const LONG top = rect.top + (rect.bottom - rect.top - size.cy) / 2;
  RECT suggested{left, top, left + size.cx, top + size.cy};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}
