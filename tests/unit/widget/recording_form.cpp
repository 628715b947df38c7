/*
 * Stands in for the real form in the widget tests: property calls are logged as text first, then
 * answered from held state or applied to it. The starting state comes from the program's own
 * layout tables, so the tests begin where the form does. Timer writes pass through the timer rule,
 * whose starts and cancels go to a separate list. Cursor points, the popup's choice and a failing
 * sound are set by the test before it drives the widget.
 */
#include "recording_form.h"

#include <stdexcept>
#include <variant>

#include "control_position.h"
#include "form_layout.h"

namespace merit::testing {
namespace {

// With no default case, a compiler that checks enum switches can point out a control left without
// a name.
const char* name(ControlName control) {
  switch (control) {
    case ControlName::MeritWindow:
      return "MeritWindow";
    case ControlName::WindowSkin:
      return "WindowSkin";
    case ControlName::Fish:
      return "Fish";
    case ControlName::Stick:
      return "Stick";
    case ControlName::PlusOne:
      return "PlusOne";
    case ControlName::Counter:
      return "Counter";
  }
  return "?";
}

const char* name(TimerName timer) {
  switch (timer) {
    case TimerName::Float:
      return "Float";
    case TimerName::Swing:
      return "Swing";
    case TimerName::AutoMerit:
      return "AutoMerit";
  }
  return "?";
}

// The call overloads are picked by argument types. Tests compare the text exactly, so there is no
// space after a comma: ("setPeriod", "Swing", 1) gives "setPeriod(Swing,1)".
std::string call(const char* function, const char* subject, int32_t value) {
  return std::string(function) + "(" + subject + "," + std::to_string(value) + ")";
}

std::string call(const char* function, const char* subject) {
  return std::string(function) + "(" + subject + ")";
}

std::string call(const char* function, int32_t x, int32_t y) {
  return std::string(function) + "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::string call(const char* function, const char* subject, int32_t x, int32_t y) {
  return std::string(function) + "(" + subject + "," + std::to_string(x) + "," +
         std::to_string(y) + ")";
}

}  // namespace

RecordingForm::RecordingForm() : menu_(layout::kMenuItems) {
  // The values run left, top, width, height, angle, transparency, title, so the window is 352 by
  // 264.
  controls_[ControlName::MeritWindow] = {100, 200, 352, 264, 0, 255, {}};
  // Each control and timer a test touches must be entered here, since the methods below look them
  // up with at(), which throws for a missing one.
  for (const layout::FormItem& item : layout::kCreationOrder) {
    if (const auto* control = std::get_if<layout::ControlLayout>(&item)) {
      const kit::LayoutRect& box = control->box;
      controls_[control->name] = {box.left,       box.top,
                                  box.width,      box.height,
                                  control->angle, control->transparency,
                                  std::u16string(control->text)};
    } else {
      const auto& timer = std::get<layout::TimerLayout>(item);
      timers_.emplace(timer.name, kit::TimerRule(timer.period));
    }
  }
}

kit::LayoutPoint RecordingForm::position(ControlName control) const {
  log(call("position", name(control)));
  // The window's place is not given here but by windowPosition; this answers (0, 0) for it.
  if (control == ControlName::MeritWindow) return {};
  return {controls_.at(control).left, controls_.at(control).top};
}

void RecordingForm::setPosition(ControlName control, kit::LayoutPoint at) {
  log(call("setPosition", name(control), at.x, at.y));
  // A write to the window is logged but moves nothing; moveWindow does that.
  if (control == ControlName::MeritWindow) return;
  // The log has the position as asked for, the held state the clamped one, so a test can check
  // both.
  controls_.at(control).left = kit::clampPosition(at.x);
  controls_.at(control).top = kit::clampPosition(at.y);
}

ScreenPoint RecordingForm::windowPosition() const {
  log("windowPosition");
  const ControlState& w = controls_.at(ControlName::MeritWindow);
  return {w.left, w.top};
}

void RecordingForm::moveWindow(ScreenPoint at) {
  log(call("moveWindow", at.x, at.y));
  ControlState& w = controls_.at(ControlName::MeritWindow);
  w.left = kit::clampPosition(at.x);
  w.top = kit::clampPosition(at.y);
}

kit::DeviceRect RecordingForm::deviceBox(ControlName control) const {
  log(call("deviceBox", name(control)));
  const ControlState& c = controls_.at(control);
  return scale.toDevice(kit::LayoutRect{c.left, c.top, c.width, c.height});
}

kit::DeviceRect RecordingForm::drawnBox(ControlName control) const {
  log(call("drawnBox", name(control)));
  // Looked up with find because a control without an entry is normal: it falls back to its held
  // box at the current scale.
  const auto it = drawn.find(control);
  if (it != drawn.end()) return it->second;
  const ControlState& c = controls_.at(control);
  return scale.toDevice(kit::LayoutRect{c.left, c.top, c.width, c.height});
}

std::optional<ControlName> RecordingForm::controlAt(kit::DevicePoint at) const {
  log(call("controlAt", at.x, at.y));
  // Where boxes overlap, the earlier entry wins, so a test must list the topmost control first.
  for (const auto& [control, box] : pressTargets) {
    if (box.contains(at)) return control;
  }
  return std::nullopt;
}

int32_t RecordingForm::transparency(ControlName control) const {
  log(call("transparency", name(control)));
  return controls_.at(control).transparency;
}

void RecordingForm::setTransparency(ControlName control, int32_t value) {
  log(call("setTransparency", name(control), value));
  // Held as given, with no clamping, so a value out of range would show in a test.
  controls_.at(control).transparency = value;
}

int32_t RecordingForm::angle(ControlName control) const {
  log(call("angle", name(control)));
  return controls_.at(control).angle;
}

void RecordingForm::setAngle(ControlName control, int32_t value) {
  log(call("setAngle", name(control), value));
  controls_.at(control).angle = value;
}

void RecordingForm::setTitle(ControlName control, std::u16string_view text) {
  log(std::string("setTitle(") + name(control) + "," + utf8(text) + ")");
  controls_.at(control).title = text;
}

int32_t RecordingForm::period(TimerName timer) const {
  log(call("period", name(timer)));
  return timers_.at(timer).period();
}

void RecordingForm::setPeriod(TimerName timer, int32_t value) {
  log(call("setPeriod", name(timer), value));
  // The write is logged even when the rule changes nothing. A new period on a running timer gives
  // a cancel and then a start: Swing running at 5 and set to 1 adds "cancel(Swing)" and
  // "start(Swing,1)", while Float set to 0 adds only its cancel.
  const kit::TimerChange change = timers_.at(timer).write(value);
  if (change.cancel) timerChanges.push_back(call("cancel", name(timer)));
  if (change.start) timerChanges.push_back(call("start", name(timer), change.period));
}

void RecordingForm::restTimer(TimerName timer) {
  // A rest that cancels nothing leaves no entry.
  if (timers_.at(timer).rest().cancel) timerChanges.push_back(call("rest", name(timer)));
}

bool RecordingForm::checkMark(int32_t menuCommand) const {
  log("checkMark(" + std::to_string(menuCommand) + ")");
  return menu_.checkMark(menuCommand) != 0;
}

void RecordingForm::setCheckMark(int32_t menuCommand, bool on) {
  log("setCheckMark(" + std::to_string(menuCommand) + "," + (on ? "1" : "0") + ")");
  menu_.setCheckMark(menuCommand, on ? 1 : 0);
}

ScreenPoint RecordingForm::cursorPosition() const {
  log("cursor");
  if (cursorReads.empty()) return {};
  const ScreenPoint point = cursorReads.front();
  // Keeps the last point for later reads: with (700,800) and (701,801) queued, the second read and
  // those after it give (701,801).
  if (cursorReads.size() > 1) cursorReads.pop_front();
  return point;
}

ScreenPoint RecordingForm::pressPosition() const {
  log("press");
  if (cursorReads.empty()) return {};
  const ScreenPoint point = cursorReads.front();
  // Uses up the same queue as cursorPosition, so a press takes the point the next cursor read
  // would have had.
  if (cursorReads.size() > 1) cursorReads.pop_front();
  return point;
}

std::optional<int32_t> RecordingForm::openPopup(ScreenPoint at) {
  log(call("openPopup", at.x, at.y));
  // Taken before the choice is returned, so it shows the marks as the user would see them, not as
  // the choice leaves them.
  lastPopupEntries = menu_.popupEntries();
  return popupChoice;
}

void RecordingForm::updateCache() { log("updateCache"); }

void RecordingForm::playKnockSound(std::u16string_view path) {
  log("playKnockSound(" + utf8(path) + ")");
  // Thrown after the log entry, so a form whose sound fails logs the same calls as one whose sound
  // works, and the two logs can be compared whole.
  if (soundFails) throw std::runtime_error("the sound request failed");
}

const std::u16string& RecordingForm::programDirectory() const {
  log("programDirectory");
  return directory;
}

void RecordingForm::closeWindow() {
  log("closeWindow");
  // Only counted: the form stays usable, and a second request would show as 2.
  ++closeRequests;
}

}  // namespace merit::testing
