// MeritWindow's events handed to nobody, the window kept at its 96-dpi size: for the
// programs that show the window without the program behind it (the start-up benchmark, the
// test programs), which override what they need.
#pragma once

#include "form_layout.h"
#include "merit_window.h"

namespace merit::win32 {

struct QuietWindowEvents : MeritWindow::Events {
  void timer(UINT_PTR) override {}
  bool key(UINT, WPARAM, LPARAM) override { return false; }
  bool contextMenu(LPARAM) override { return false; }
  std::optional<LRESULT> accessibleObject(WPARAM, LPARAM) override { return std::nullopt; }
  SIZE sizeForDpi(UINT) override { return {layout::kWindowWidth, layout::kWindowHeight}; }
  void dpiChanged(UINT) override {}
  void focused() override {}
  void destroyed() override {}
};

}  // namespace merit::win32
