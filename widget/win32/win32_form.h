// MeritForm on real Windows: the host window, the kit controls made from the form's
// layout, Win32 timers under the period rule and the popup menu. The knock's sound is asked
// of the program's sound thread.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "form_layout.h"
#include "form_preparation.h"
#include "kit.h"
#include "menu_model.h"
#include "merit_form.h"
#include "knock_sound.h"
#include "timer_rule.h"

namespace merit::win32 {

class Win32Form final : public MeritForm {
 public:
  Win32Form(HINSTANCE instance, HWND window, kit::Kit& kit, std::u16string programDirectory,
            sound::KnockSound& sound);
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  // Creates the controls and timers in the form's order, each control with the work begun
  // for it ahead, if any; false when a control could not be created (the engine is
  // missing or refused it): missingControl() names the first.
  bool createControls(FormPreparation* prepared = nullptr);
  const std::u16string& missingControl() const { return missing_; }
  ExuiControl handleOf(ControlName name) const;
  // The form's timer that a WM_TIMER id belongs to.
  std::optional<TimerName> timerNamed(UINT_PTR id) const;

  kit::LayoutPoint position(ControlName control) const override;
  void setPosition(ControlName control, kit::LayoutPoint at) override;
  ScreenPoint windowPosition() const override;
  void moveWindow(ScreenPoint at) override;
  kit::DeviceRect deviceBox(ControlName control) const override;
  kit::DeviceRect drawnBox(ControlName control) const override;
  std::optional<ControlName> controlAt(kit::DevicePoint at) const override;
  int32_t transparency(ControlName control) const override;
  void setTransparency(ControlName control, int32_t value) override;
  int32_t angle(ControlName control) const override;
  void setAngle(ControlName control, int32_t value) override;
  void setTitle(ControlName control, std::u16string_view text) override;
  int32_t period(TimerName timer) const override;
  void setPeriod(TimerName timer, int32_t value) override;
  void restTimer(TimerName timer) override;
  bool checkMark(int32_t menuCommand) const override;
  void setCheckMark(int32_t menuCommand, bool on) override;
  ScreenPoint cursorPosition() const override;
  ScreenPoint pressPosition() const override;
  std::optional<int32_t> openPopup(ScreenPoint at) override;
  void updateCache() override;
  void playKnockSound(std::u16string_view path) override { sound_.play(path); }
  const std::u16string& programDirectory() const override { return programDirectory_; }
  // What the counter shows now (for screen readers, which also hear of each change).
  const std::u16string& counterText() const { return counterText_; }
  // Posts the close that Escape, the close button and Alt+F4 send.
  void closeWindow() override;

 private:
  static constexpr size_t kControls = 6;
  static constexpr size_t kTimers = 3;
  kit::KitControl* control(ControlName name) const;

  HINSTANCE instance_;
  HWND window_;
  kit::Kit& kit_;
  std::u16string programDirectory_;
  std::u16string missing_;
  std::array<std::unique_ptr<kit::KitControl>, kControls> controls_;
  std::array<kit::TimerRule, kTimers> timers_{kit::TimerRule(0), kit::TimerRule(0),
                                              kit::TimerRule(0)};
  kit::MenuModel menu_{layout::kMenuItems};
  std::u16string counterText_{layout::kCounterText};
  sound::KnockSound& sound_;
};

}  // namespace merit::win32
