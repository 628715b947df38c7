// One host window's controls, drawing and input: its scene, the back buffer the window is
// painted from, and the pointer tracking that turns the window's mouse messages into the
// controls' events. Its messages come through the window hook (window_hook.h).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "back_buffer.h"
#include "exui_abi.h"
#include "gdi_text_rasterizer.h"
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

  // Null once the window is destroyed; the surface lives on until its last control goes.
  HWND window() const { return window_; }
  // False when the hook could not be put on the window: the surface would never paint
  // nor hear the pointer.
  bool attached() const { return attached_; }
  Scene& scene() { return scene_; }
  // Labels are drawn from now on by `text`, one whose font is warmed up already.
  void adoptText(std::unique_ptr<GdiTextRasterizer> text);
  void add(ControlEntry* entry) { entries_.push_back(entry); }
  void remove(ControlEntry* entry);
  bool empty() const { return entries_.empty(); }

  // Draws what changed since the last call onto the window, at once; nothing when
  // nothing changed.
  void updateNow();
  // The control that a press at `client` goes to, as the pointer's own handling finds it.
  ControlEntry* entryAt(Point client) const;

 private:
  friend LRESULT CALLBACK hookedWindowProc(HWND, UINT, WPARAM, LPARAM);
  // A message to the window, handed on to its own procedure afterwards with the window it
  // came to: a handler may destroy the window, which clears window_ on the way.
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void windowDestroyed() { window_ = nullptr; }

  void paint();
  Rect renderChanges();
  // The back buffer's release once frames stop: a timer that looks, now and then, whether
  // a frame was drawn since it last looked, and lets the buffer go once none was.
  void drew();
  void releaseCheck();
  UINT_PTR releaseTimer() const { return reinterpret_cast<UINT_PTR>(this); }
  void pointer(UINT message, LPARAM lParam);
  void deliver();
  ControlEntry* entryOf(const Control* control) const;

  HWND window_;
  WNDPROC next_ = nullptr;  // the window's own procedure
  std::unique_ptr<GdiTextRasterizer> text_;
  Scene scene_;
  BackBuffer buffer_;
  PointerTracker tracker_;
  std::vector<ControlEntry*> entries_;
  std::vector<PointerEvent> pending_;  // the tracker's events, not yet delivered
  bool trackingLeave_ = false;
  bool attached_ = false;
  bool releaseArmed_ = false;
  bool drewSinceCheck_ = false;
};

}  // namespace exui::win32
