// The host's scene: kit controls made from the command line, every event they report
// written to the log, and property writes scheduled after the window shows.
//
// Arguments, in any number and order:
//   client W H
//   window NAME LEFT TOP W H POINTER
//   picture NAME PNG-FILE LEFT TOP W H ANGLE TRANSPARENCY POINTER
//   ahead PNG-FILE W H              the next picture is created with work begun ahead:
//                                   PNG-FILE decoded and fitted into a W x H box
//   label NAME TEXT LEFT TOP W H TRANSPARENCY POINTER
//   step MS NAME PROPERTY VALUE     (angle, transparency, left, top or title)
//   step MS - repaint -             the whole client area painted anew, at once
//   handler NAME EVENT destroy TARGET   on that event of NAME, destroy TARGET
//   handler NAME EVENT rebind TEXT      on that event, bind a plain logger in its place,
//                                       then log "rebound TEXT" from what the handler holds
// POINTER is 1 when the control takes pointer input. EVENT is the event number (0 click).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit.h"

namespace kit_host {

struct ControlPlan {
  kit::ControlKind kind = kit::ControlKind::Window;
  std::wstring name;
  std::wstring picturePath;
  std::wstring text;
  kit::LayoutRect rect;
  int32_t angle = 0;
  int32_t transparency = 255;
  bool takesPointer = false;
  // Work begun ahead for a picture (its own PNG and box, or another's).
  std::wstring aheadPicturePath;
  kit::LayoutRect aheadBox;
};

struct StepPlan {
  UINT delayMs = 0;
  std::wstring control;
  std::wstring property;
  std::wstring value;
};

struct HandlerPlan {
  std::wstring control;
  int32_t event = 0;
  std::wstring action;
  std::wstring value;
};

struct ScenePlan {
  int32_t clientWidth = 346, clientHeight = 239;
  std::vector<ControlPlan> controls;
  std::vector<StepPlan> steps;
  std::vector<HandlerPlan> handlers;
};

// Nothing, with the reason in `error`, when an argument is missing or not a number.
std::optional<ScenePlan> parseScene(const std::vector<std::wstring>& args, std::wstring& error);

class HostScene {
 public:
  HostScene(kit::Kit& kit, HWND host) : kit_(kit), host_(host) {}

  // Logs "created NAME" or "failed NAME" for each; failed controls are left out.
  void create(const std::vector<ControlPlan>& controls);
  // Puts the handlers in place of the logging ones of their events.
  void bindHandlers(const std::vector<HandlerPlan>& handlers);
  // Writes the property and logs "step NAME PROPERTY VALUE -> READ-BACK".
  void apply(const StepPlan& step);

 private:
  struct Entry {
    std::wstring name;
    std::unique_ptr<kit::KitControl> control;
    kit::ControlKind kind;
  };
  void logEvents(const Entry& entry, kit::ControlKind kind);
  void bindLogger(ExuiControl handle, kit::ControlKind kind, const std::wstring& name,
                  int32_t number);
  void destroy(const std::wstring& name);
  kit::KitControl* find(const std::wstring& name) const;

  kit::Kit& kit_;
  HWND host_;
  std::vector<Entry> entries_;
};

}  // namespace kit_host
