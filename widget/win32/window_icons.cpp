#include "window_icons.h"

#include <cstdint>
#include <cstring>

#include "resource_ids.h"
#include "system_library.h"
#include "window_dpi.h"

namespace merit::win32 {
namespace {

int systemMetricForDpi(int metric, UINT dpi) {
  // Windows 10 1607 and later; before it the system DPI's metric, scaled.
  using Fn = int(WINAPI*)(int, UINT);
  static const Fn forDpi = winapi::user32Function<Fn>("GetSystemMetricsForDpi");
  if (forDpi) {
    const int value = forDpi(metric, dpi);
    if (value > 0) return value;
  }
  return MulDiv(GetSystemMetrics(metric), static_cast<int>(dpi),
                static_cast<int>(winapi::systemDpi()));
}

// Whether the icon group holds a frame of exactly this size: LoadImageW then takes it as it
// is, and nothing needs scaling.
bool groupHasFrame(HINSTANCE instance, int size) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDI_SANDALBY), RT_GROUP_ICON);
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const auto* group = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  const DWORD bytes = found ? SizeofResource(instance, found) : 0;
  // The group: three words, then 14 bytes a frame, its width first (0 for 256).
  constexpr DWORD kHeader = 6, kEntry = 14;
  if (!group || bytes < kHeader) return false;
  std::uint16_t count = 0;
  std::memcpy(&count, group + 4, sizeof count);
  for (DWORD i = 0; i < count && kHeader + (i + 1) * kEntry <= bytes; ++i) {
    const int width = group[kHeader + i * kEntry];
    if ((width == 0 ? 256 : width) == size) return true;
  }
  return false;
}

// Scaled down from the nearest larger frame where comctl32 can (Vista and later; sharper
// than LoadImageW, which may scale a smaller one up).
HICON scaledDown(HINSTANCE instance, int size) {
  using Fn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  // By name, not by the system folder's path: only so does the manifest's Common Controls
  // 6, the one that has LoadIconWithScaleDown, take the place of the system folder's older
  // comctl32 (the window is made after the search is kept to the system folder).
  const winapi::UniqueModule comctl32(LoadLibraryW(L"comctl32.dll"));
  Fn scaleDown = nullptr;
  if (!winapi::bindFunction(comctl32.get(), "LoadIconWithScaleDown", scaleDown)) return nullptr;
  HICON icon = nullptr;
  return SUCCEEDED(scaleDown(instance, MAKEINTRESOURCEW(IDI_SANDALBY), size, size, &icon)) ? icon
                                                                                           : nullptr;
}

HICON loadIcon(HINSTANCE instance, int size) {
  if (!groupHasFrame(instance, size)) {
    if (HICON icon = scaledDown(instance, size)) return icon;
  }
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_SANDALBY), IMAGE_ICON, size, size, 0));
}

}  // namespace

IconSizes iconSizesForDpi(UINT dpi) {
  return {systemMetricForDpi(SM_CXICON, dpi), systemMetricForDpi(SM_CXSMICON, dpi)};
}

WindowIcons::WindowIcons(HINSTANCE instance, UINT dpi) : dpi_(dpi) {
  const IconSizes sizes = iconSizesForDpi(dpi);
  big_.reset(loadIcon(instance, sizes.big));
  little_.reset(loadIcon(instance, sizes.little));
}

void WindowIcons::showOn(HWND window) const {
  SetClassLongPtrW(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(big()));
  SetClassLongPtrW(window, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(little()));
  // Straight to the system's handling: the window's own answers WM_GETICON from these.
  DefWindowProcW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big()));
  DefWindowProcW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little()));
}

}  // namespace merit::win32
