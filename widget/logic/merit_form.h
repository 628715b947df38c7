// What the widget's handlers need of MeritWindow: control properties, timer periods, the
// menu's check marks, the pointer, the popup, the knock's sound and the window's close. The Win32 layer implements it with real windows; the unit tests fake it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device_scale.h"

namespace merit {

enum class ControlName {
  MeritWindow,  // the host window itself: placed on the screen (windowPosition)
  WindowSkin,   // 窗口EX1, the kit's window skin; no handler touches it
  Fish,         // 图片框_木鱼
  Stick,        // 图片框_棍子
  PlusOne,      // 标签_功德加一
  Counter,      // 标签_今日功德
};

enum class TimerName {
  Float,      // 时钟_功能加一
  Swing,      // 时钟_敲击动画
  AutoMerit,  // 时钟_自动功德
};

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

class MeritForm {
 public:
  // A control's position in the client area, in the form's 96-dpi units (what the
  // handlers compute with); MeritWindow is the client area itself, at {0, 0}, and is
  // moved with moveWindow. Writes keep the size and clamp to ±kit::kPositionLimit.
  virtual kit::LayoutPoint position(ControlName control) const = 0;
  virtual void setPosition(ControlName control, kit::LayoutPoint at) = 0;
  // The window's top-left corner on the screen; moves clamp as above.
  virtual ScreenPoint windowPosition() const = 0;
  virtual void moveWindow(ScreenPoint at) = 0;
  // A control's box as drawn now, in the window's client pixels at its DPI (MeritWindow:
  // the client area).
  virtual kit::DeviceRect deviceBox(ControlName control) const = 0;
  // The bounds of what a control draws now, in the same pixels: a picture's ink as drawn
  // (turned, for the stick), a label's box; empty while it is invisible.
  virtual kit::DeviceRect drawnBox(ControlName control) const = 0;
  // The control that a press at a client pixel goes to, by the engine's own hit test (the
  // one a click goes by); nothing where a press meets no control.
  virtual std::optional<ControlName> controlAt(kit::DevicePoint at) const = 0;

  virtual int32_t transparency(ControlName control) const = 0;
  virtual void setTransparency(ControlName control, int32_t value) = 0;
  virtual int32_t angle(ControlName control) const = 0;
  virtual void setAngle(ControlName control, int32_t value) = 0;
  // The text is lent for the call; the control keeps its own copy.
  virtual void setTitle(ControlName control, std::u16string_view text) = 0;

  // Periods follow kit::TimerRule.
  virtual int32_t period(TimerName timer) const = 0;
  virtual void setPeriod(TimerName timer, int32_t value) = 0;
  // Stops the timer's ticks without changing its period (kit::TimerRule::rest): it reads
  // as before, and only a write of another period makes it tick again.
  virtual void restTimer(TimerName timer) = 0;

  // Check marks follow kit::MenuModel; items are known by their command numbers.
  virtual bool checkMark(int32_t menuCommand) const = 0;
  virtual void setCheckMark(int32_t menuCommand, bool on) = 0;

  virtual ScreenPoint cursorPosition() const = 0;
  // The pointer's screen position that the press being handled carried: where the pointer
  // was at the moment of the press, however late the press is handled.
  virtual ScreenPoint pressPosition() const = 0;
  // Shows the menu's popup entries with the top-left corner at `at` and returns the chosen
  // command once it closes, or nothing when closed without a choice.
  virtual std::optional<int32_t> openPopup(ScreenPoint at) = 0;

  // Asks for the knock's sound file to play from its beginning (restarting it if it still
  // plays) and returns at once; a missing or unplayable file is silence. A request that
  // fails (it may throw) costs the knock its sound only.
  virtual void playKnockSound(std::u16string_view path) = 0;

  // Brings the kit's drawing up to date.
  virtual void updateCache() = 0;

  // Never ends with a backslash ("C:" for a drive's root).
  virtual const std::u16string& programDirectory() const = 0;
  // Closes MeritWindow the way Escape and its close button do: the program ends, with exit
  // code 0, once the window is gone.
  virtual void closeWindow() = 0;

 protected:
  ~MeritForm() = default;
};

}  // namespace merit
