// Sandalby's window, shown, and optionally told that it now has another DPI: prints as one
// line of JSON the sizes of the icons WM_GETICON hands out. Read in the program's own
// process, because Wine keeps an icon's bitmaps with the process that made it (another
// process's GetIconInfo fails there).
// Usage: window_icons_probe [dpi]
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "dpi_told.h"
#include "merit_program.h"

namespace {

// Width and height of the icon's bitmaps; 0 and 0 when there is none.
SIZE iconSize(HWND window, WPARAM which) {
  const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return {0, 0};
  BITMAP bitmap{};
  SIZE size{0, 0};
  if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
    // A mask alone holds its AND and XOR halves one above the other.
    size = {bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return size;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  merit::win32::MeritProgram program(GetModuleHandleW(nullptr));
  if (auto code = program.exitCode()) return *code;
  program.show(SW_SHOWNORMAL);
  const HWND window = program.window();
  if (argc > 1) tellWindowItsDpi(window, static_cast<UINT>(std::wcstoul(argv[1], nullptr, 10)));
  const SIZE big = iconSize(window, ICON_BIG), little = iconSize(window, ICON_SMALL);
  std::printf("{\"bigIconSize\":[%ld,%ld],\"smallIconSize\":[%ld,%ld]}\n", big.cx, big.cy,
              little.cx, little.cy);
  std::fflush(stdout);
  return 0;
}
