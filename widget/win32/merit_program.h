// The program's life as one object: start-up (current directory, engine, the knock's sound
// thread, MeritWindow with its controls and timers, the widget bound to them), the message
// loop, and the end. main() runs it; the knock benchmark drives the same object.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "form_layout.h"
#include "keyboard_commands.h"
#include "kit.h"
#include "merit_accessible.h"
#include "merit_widget.h"
#include "merit_window.h"
#include "knock_sound.h"
#include "win32_form.h"

namespace merit::win32 {

class MeritProgram final : private MeritWindow::Events {
 public:
  // Runs start-up up to (not including) showing the window. exitCode() is set when the
  // program cannot go on (no engine: the warnings have been shown).
  explicit MeritProgram(HINSTANCE instance);
  MeritProgram(const MeritProgram&) = delete;
  MeritProgram& operator=(const MeritProgram&) = delete;

  ~MeritProgram();

  std::optional<int> exitCode() const { return exitCode_; }
  void show(int how);
  // Runs the message loop until the window is gone, whichever way it was closed, then ends
  // the sound thread within kSoundEndMs. Returns the exit code; a sound thread stuck in the
  // audio stack past that bound ends the process here instead, with the same code.
  int runUntilClosed();
  HWND window() const { return window_->handle(); }
  MeritWidget& widget() { return *widget_; }
  Win32Form& form() { return *form_; }

 private:
  // MeritWindow's messages, each handed straight to the object that handles it.
  void timer(UINT_PTR id) override;
  bool key(UINT message, WPARAM key, LPARAM flags) override;
  bool contextMenu(LPARAM position) override;
  std::optional<LRESULT> accessibleObject(WPARAM wParam, LPARAM lParam) override;
  SIZE sizeForDpi(UINT dpi) override;
  void dpiChanged(UINT dpi) override;
  void focused() override;
  void destroyed() override;
  // The client area at a DPI, in device pixels.
  SIZE clientForDpi(UINT dpi) const;

  // Long enough for a working device to close, short enough not to be noticed.
  static constexpr uint32_t kSoundEndMs = 250;

  std::optional<int> exitCode_;
  std::unique_ptr<sound::KnockSound> sound_;  // outlives the form that asks it for the knock
  // The client area in layout units, fixed once: every DPI's is this scaled.
  layout::Extent clientArea_;
  std::unique_ptr<kit::Kit> kit_;
  std::unique_ptr<MeritWindow> window_;
  std::unique_ptr<Win32Form> form_;
  std::unique_ptr<MeritWidget> widget_;
  std::unique_ptr<KeyboardCommands> keys_;
  std::unique_ptr<AccessibleWindow> accessible_;
};

}  // namespace merit::win32
