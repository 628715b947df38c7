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

#include "command_string_sound.h"
#include "menu_model.h"
#include "merit_form.h"
#include "timer_rule.h"

namespace merit::testing {

std::string utf8(std::u16string_view text);

// The knock's sound runs through the shipped player, synchronously, against the fake's
// own command log and file.
class RecordingForm final : public MeritForm, public SoundCommandSink, public FileProbe {
 public:
  // Everything as stored in the form; the window at (100, 200).
  RecordingForm();

  int32_t left(ControlName control) const override;
  int32_t top(ControlName control) const override;
  void setLeft(ControlName control, int32_t value) override;
  void setTop(ControlName control, int32_t value) override;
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
  void playKnockSound(std::u16string_view path) override;
  uint32_t sendSoundCommand(std::u16string_view command, std::u16string* reply = nullptr) override;
  std::optional<FileStamp> fileStamp(std::u16string_view path) const override;
  const std::u16string& programDirectory() const override;
  void endProgram(int32_t exitCode) override;

  // Every call in order, as "name(arguments)"; const reads log too.
  mutable std::vector<std::string> calls;
  // What the timer rule did with each write or rest: "start(Swing,1)", "cancel(Float)",
  // "rest(Float)". Rests change no property, so they show here and not among the calls.
  std::vector<std::string> timerChanges;
  void clearLogs() {
    calls.clear();
    timerChanges.clear();
  }
  // The sound commands among the calls, in order.
  std::vector<std::string> soundCommands() const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      if (c.rfind("sound(", 0) == 0) out.push_back(c.substr(6, c.size() - 7));
    }
    return out;
  }

  // Scripted answers.
  mutable std::deque<ScreenPoint> cursorReads;  // one per read; the last one stays
  std::optional<int32_t> popupChoice;
  std::map<std::u16string, uint32_t> soundResults;  // 0 for commands not listed
  std::optional<FileStamp> soundFile = FileStamp{4179, 1};  // what fileStamp() finds
  std::u16string directory = u"C:\\Program Files\\Sandalby";

  // The held state, read and set up without logging.
  struct ControlState {
    int32_t left = 0, top = 0, angle = 0, transparency = 0;
    std::u16string title;
  };
  ControlState& control(ControlName name) { return controls_.at(name); }
  const ControlState& control(ControlName name) const { return controls_.at(name); }
  int32_t heldPeriod(TimerName timer) const { return timers_.at(timer).period(); }
  bool ticking(TimerName timer) const { return timers_.at(timer).running(); }
  bool heldCheckMark(int32_t menuCommand) const { return menu_.checkMark(menuCommand) != 0; }

  // What the handlers left behind.
  std::vector<kit::PopupEntry> lastPopupEntries;
  std::optional<int32_t> exitCode;

 private:
  void log(std::string call) const { calls.push_back(std::move(call)); }

  CommandStringSound sound_{u"木鱼"};
  std::map<ControlName, ControlState> controls_;
  std::map<TimerName, kit::TimerRule> timers_;
  kit::MenuModel menu_;
};

}  // namespace merit::testing
