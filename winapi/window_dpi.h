// A window's DPI and its frame at that DPI, shared by the engine and the program. The
// per-monitor functions came with Windows 10; they are looked up at run time so both still
// run on Windows 7, where every window has the system's DPI.
#pragma once

#include <windows.h>

#include "win32_handle.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace winapi {

template <typename Fn>
Fn user32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

inline UINT systemDpi() {
  const WindowDc screen(nullptr);
  const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The DPI a window about to open on the primary monitor is expected to have, known before
// any window exists: the system's, asked without the screen's DC where the system can (under
// Wine the first use of that DC starts the display driver).
inline UINT expectedWindowDpi() {
  using Fn = UINT(WINAPI*)();
  static const Fn forSystem = user32Function<Fn>("GetDpiForSystem");
  const UINT dpi = forSystem ? forSystem() : 0;
  return dpi ? dpi : systemDpi();
}

inline UINT windowDpi(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  static const Fn forWindow = user32Function<Fn>("GetDpiForWindow");
  const UINT dpi = forWindow && window ? forWindow(window) : 0;
  return dpi ? dpi : systemDpi();
}

// The new DPI that WM_DPICHANGED brings, read the same way wherever it is handled (both
// words hold it; the vertical one is what fonts are sized by).
inline UINT dpiOfDpiChanged(WPARAM wParam) { return HIWORD(wParam); }

using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
inline AdjustForDpiFn adjustWindowRectForDpi() {
  static const AdjustForDpiFn forDpi = user32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  return forDpi;
}

// The frame's width and height around a client area at dpi. Without the per-monitor
// function (Windows 7, 8.1) every window has the system's DPI and its frame; a frame at
// another DPI is then the system's scaled, the nearest there is.
inline SIZE frameSizeForDpi(DWORD style, DWORD exStyle, UINT dpi) {
  RECT r{0, 0, 0, 0};
  const AdjustForDpiFn forDpi = adjustWindowRectForDpi();
  if (forDpi && forDpi(&r, style, FALSE, exStyle, dpi)) return {r.right - r.left, r.bottom - r.top};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int system = static_cast<int>(systemDpi());
  const int at = static_cast<int>(dpi);
  return {MulDiv(r.right - r.left, at, system), MulDiv(r.bottom - r.top, at, system)};
}

}  // namespace winapi
