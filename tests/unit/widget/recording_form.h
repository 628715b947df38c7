// A MeritForm that keeps the properties the way the Win32 form does (positions clamped,
// periods under the timer rule, check marks in the menu model) and records every call,
// reads included, so the tests see the handlers' step order.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu_model.h"
#include "merit_form.h"
#include "timer_rule.h"
#include "utf8_text.h"

namespace merit::testing {

using unit_test::utf8;

// The knock's sound is recorded as the request the program hands to its sound thread.
class RecordingForm final : public MeritForm {
 public:
  // Everything as stored in the form; the window at (100, 200).
  RecordingForm();

  kit::LayoutPoint position(ControlName control) const override;
  void setPosition(ControlName control, kit::LayoutPoint at) override;
  // MeritWindow's held left and top.
  ScreenPoint windowPosition() const override;
  void moveWindow(ScreenPoint at) override;
  // The control's box at `scale`.
  kit::DeviceRect deviceBox(ControlName control) const override;
  // `drawn`'s box for the control, else its box.
  kit::DeviceRect drawnBox(ControlName control) const override;
  // The first of `pressTargets` whose box holds the point.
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
  // Logged as "press"; read from the same cursorReads.
  ScreenPoint pressPosition() const override;
  std::optional<int32_t> openPopup(ScreenPoint at) override;
  void updateCache() override;
  // Logged as "playKnockSound(path)"; throws, after logging, while soundFails is set.
  void playKnockSound(std::u16string_view path) override;
  const std::u16string& programDirectory() const override;
  void closeWindow() override;

  // Every call in order, as "name(arguments)"; const reads log too.
  mutable std::vector<std::string> calls;
  // What the timer rule did with each write or rest: "start(Swing,1)", "cancel(Float)",
  // "rest(Float)". Rests change no property, so they show here and not among the calls.
  std::vector<std::string> timerChanges;
  void clearLogs() {
    calls.clear();
    timerChanges.clear();
  }

  // Scripted answers.
  mutable std::deque<ScreenPoint> cursorReads;  // one per read; the last one stays
  std::optional<int32_t> popupChoice;
  bool soundFails = false;
  std::u16string directory = u"C:\\Program Files\\Sandalby";
  kit::DeviceScale scale;  // the window's DPI
  std::map<ControlName, kit::DeviceRect> drawn;  // what the engine would say is drawn
  // Where a press would go, as the engine's hit test would find it.
  std::vector<std::pair<ControlName, kit::DeviceRect>> pressTargets;

  // The held state, read and set up without logging.
  struct ControlState {
    int32_t left = 0, top = 0, width = 0, height = 0, angle = 0, transparency = 0;
    std::u16string title;
  };
  ControlState& control(ControlName name) { return controls_.at(name); }
  const ControlState& control(ControlName name) const { return controls_.at(name); }
  int32_t heldPeriod(TimerName timer) const { return timers_.at(timer).period(); }
  bool ticking(TimerName timer) const { return timers_.at(timer).running(); }
  bool heldCheckMark(int32_t menuCommand) const { return menu_.checkMark(menuCommand) != 0; }

  // What the handlers left behind.
  std::vector<kit::PopupEntry> lastPopupEntries;
  int closeRequests = 0;

 private:
  void log(std::string call) const { calls.push_back(std::move(call)); }

  std::map<ControlName, ControlState> controls_;
  std::map<TimerName, kit::TimerRule> timers_;
  kit::MenuModel menu_;
};

}  // namespace merit::testing
