// For measuring what change tracking saves: with EXUI_FULL_REPAINT=1 in the environment,
// every update repaints and redraws the whole client area whether or not anything changed.
// Read once; never set in normal use.
#pragma once

#include <windows.h>

namespace exui::win32 {

inline bool fullRepaintForMeasurement() {
  static const bool on = [] {
    wchar_t value[4] = {};
    return GetEnvironmentVariableW(L"EXUI_FULL_REPAINT", value, 4) == 1 && value[0] == L'1';
  }();
  return on;
}

}  // namespace exui::win32
