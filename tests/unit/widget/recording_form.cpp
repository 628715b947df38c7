#include "recording_form.h"

#include <variant>

#include "control_position.h"
#include "form_layout.h"

namespace merit::testing {
namespace {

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

std::string call(const char* function, const char* subject, int32_t value) {
  return std::string(function) + "(" + subject + "," + std::to_string(value) + ")";
}

std::string call(const char* function, const char* subject) {
  return std::string(function) + "(" + subject + ")";
}

}  // namespace

std::string utf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

RecordingForm::RecordingForm() : menu_(layout::kMenuItems) {
  controls_[ControlName::MeritWindow] = {100, 200, 0, 255, {}};
  for (const layout::FormItem& item : layout::kCreationOrder) {
    if (const auto* control = std::get_if<layout::ControlLayout>(&item)) {
      controls_[control->name] = {control->left, control->top, control->angle,
                                  control->transparency, std::u16string(control->text)};
    } else {
      const auto& timer = std::get<layout::TimerLayout>(item);
      timers_.emplace(timer.name, kit::TimerRule(timer.period));
    }
  }
}

int32_t RecordingForm::left(ControlName control) const {
  log(call("left", name(control)));
  return controls_.at(control).left;
}

int32_t RecordingForm::top(ControlName control) const {
  log(call("top", name(control)));
  return controls_.at(control).top;
}

void RecordingForm::setLeft(ControlName control, int32_t value) {
  log(call("setLeft", name(control), value));
  controls_.at(control).left = kit::clampPosition(value);
}

void RecordingForm::setTop(ControlName control, int32_t value) {
  log(call("setTop", name(control), value));
  controls_.at(control).top = kit::clampPosition(value);
}

int32_t RecordingForm::transparency(ControlName control) const {
  log(call("transparency", name(control)));
  return controls_.at(control).transparency;
}

void RecordingForm::setTransparency(ControlName control, int32_t value) {
  log(call("setTransparency", name(control), value));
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
  const kit::TimerChange change = timers_.at(timer).write(value);
  if (change.cancel) timerChanges.push_back(call("cancel", name(timer)));
  if (change.start) timerChanges.push_back(call("start", name(timer), change.period));
}

void RecordingForm::restTimer(TimerName timer) {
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
  if (cursorReads.size() > 1) cursorReads.pop_front();
  return point;
}

ScreenPoint RecordingForm::pressPosition() const {
  log("press");
  if (cursorReads.empty()) return {};
  const ScreenPoint point = cursorReads.front();
  if (cursorReads.size() > 1) cursorReads.pop_front();
  return point;
}

std::optional<int32_t> RecordingForm::openPopup(ScreenPoint at) {
  log("openPopup(" + std::to_string(at.x) + "," + std::to_string(at.y) + ")");
  lastPopupEntries = menu_.popupEntries();
  return popupChoice;
}

void RecordingForm::updateCache() { log("updateCache"); }

void RecordingForm::playKnockSound(std::u16string_view path) { sound_.play(*this, *this, path); }

std::optional<FileStamp> RecordingForm::fileStamp(std::u16string_view) const {
  return soundFile;
}

uint32_t RecordingForm::sendSoundCommand(std::u16string_view command, std::u16string*) {
  log("sound(" + utf8(command) + ")");
  const auto found = soundResults.find(std::u16string(command));
  return found == soundResults.end() ? 0 : found->second;
}

const std::u16string& RecordingForm::programDirectory() const {
  log("programDirectory");
  return directory;
}

void RecordingForm::endProgram(int32_t code) {
  log("endProgram(" + std::to_string(code) + ")");
  exitCode = code;
}

}  // namespace merit::testing
