// One host window's drawing and input: its scene, the back buffer it is painted from, the
// pointer tracking, and the window procedure that puts them on the window.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "exui_abi.h"
#include "gdi_text_rasterizer.h"
#include "image.h"
#include "pointer.h"
#include "scene.h"

namespace exui::win32 {

// What the engine hands out as an ExuiControl.
struct ControlEntry {
  class HostSurface* host;
  Control* control;
  ExuiEventCallback callback;
  ControlKind kind;
};

// Owned through shared pointers: a message being handled holds its own, so a handler
// that destroys the host's last control cannot free the surface under its delivery.
class HostSurface : public std::enable_shared_from_this<HostSurface> {
 public:
  explicit HostSurface(HWND window);
  ~HostSurface();
  HostSurface(const HostSurface&) = delete;
  HostSurface& operator=(const HostSurface&) = delete;

  HWND window() const { return window_; }
  // False when its procedure could not be put on the window: the surface would never
  // paint nor hear the pointer.
  bool attached() const { return attached_; }
  Scene& scene() { return scene_; }
  void add(ControlEntry* entry) { entries_.push_back(entry); }
  void remove(ControlEntry* entry);
  bool empty() const { return entries_.empty(); }

  // Draws what changed since the last call onto the window, at once; nothing when
  // nothing changed.
  void updateNow();

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void paint();
  // Renders pending changes into the back buffer; returns the area that changed.
  Rect flush();
  void blit(HDC dc, Rect area) const;
  Size clientSize() const;
  void pointer(UINT message, LPARAM lParam);
  void deliver();

  HWND window_;
  WNDPROC next_;  // the window's own procedure, which this one hands every message on to
  GdiTextRasterizer text_;
  Scene scene_;
  Image buffer_;
  PointerTracker tracker_;
  std::vector<ControlEntry*> entries_;
  std::vector<PointerEvent> pending_;
  bool trackingLeave_ = false;
  bool attached_ = false;
};

}  // namespace exui::win32
