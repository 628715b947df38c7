// Sandalby as shipped, told once it shows that its window now has another DPI, the way
// Windows tells it when the window goes to a monitor of another scale:
// WM_GETDPISCALEDSIZE, then WM_DPICHANGED with a rectangle of that size about the same
// centre.
// Usage: dpi_change <dpi>
#include <windows.h>

#include <cwchar>

#include "merit_program.h"
#include "window_dpi.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  const UINT dpi = static_cast<UINT>(std::wcstoul(commandLine, nullptr, 10));
  merit::win32::MeritProgram program(instance);
  if (auto code = program.exitCode()) return *code;
  program.show(show);
  if (dpi == 0) return 2;
  HWND window = program.window();
  SIZE size{};
  SendMessageW(window, WM_GETDPISCALEDSIZE, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&size));
  RECT rect{};
  GetWindowRect(window, &rect);
  const LONG left = rect.left + (rect.right - rect.left - size.cx) / 2;
  const LONG top = rect.top + (rect.bottom - rect.top - size.cy) / 2;
  RECT suggested{left, top, left + size.cx, top + size.cy};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  return program.runUntilClosed();
}
