// The program's side of the skinned-control kit: the loaded engine (or its absence), the
// kit controls with their host-side positions and typed properties, and the routing of the
// engine's events to the program's handlers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "device_scale.h"
#include "engine_api.h"
#include "event_dispatch.h"
#include "exui_abi.h"

namespace kit {

using exui::ControlKind;

class Kit;

class KitControl {
 public:
  KitControl(Kit& kit, ExuiControl handle, LayoutRect rect);
  KitControl(const KitControl&) = delete;
  KitControl& operator=(const KitControl&) = delete;
  ~KitControl();

  ExuiControl handle() const { return handle_; }
  // The box as the form has it, in layout units.
  const LayoutRect& rect() const { return rect_; }
  // The box as the engine draws it, in the window's client pixels at its DPI now.
  DeviceRect deviceRect() const;
  // Positions are kept here, in layout units, and clamped; each change goes to the engine
  // as a new rectangle in device pixels.
  void setLeft(int32_t left);
  void setTop(int32_t top);

  int32_t transparency() const { return readInt(EXUI_PROP_TRANSPARENCY); }
  void setTransparency(int32_t value) { writeInt(EXUI_PROP_TRANSPARENCY, value); }
  int32_t angle() const { return readInt(EXUI_PROP_ANGLE); }
  void setAngle(int32_t value) { writeInt(EXUI_PROP_ANGLE, value); }
  // The text in code page 936; lent for the call, the engine keeps a copy.
  void setTitle(const char* cp936);

 private:
  int32_t readInt(int32_t index) const;
  void writeInt(int32_t index, int32_t value);
  void sendRect();
  friend class Kit;

  Kit& kit_;
  ExuiControl handle_;
  LayoutRect rect_;
};

class Kit {
 public:
  explicit Kit(std::optional<EngineApi> engine);
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;
  ~Kit();

  bool hasEngine() const { return engine_.has_value(); }
  // Without the engine, the first attempt for each kind shows the missing-engine warning
  // and every attempt gives nothing.
  std::unique_ptr<KitControl> create(ControlKind kind, HWND host, LayoutRect rect,
                                     const ExuiBinding& binding);

  void updateCache();
  EventDispatch& events() { return events_; }

  // The host window's DPI: every control's rectangle goes to the engine again, scaled.
  void setDpi(int32_t dpi);

 private:
  static int32_t EXUI_CALL onEvent(ExuiControl control, int32_t code, int32_t a1, int32_t a2,
                                   int32_t a3, int32_t a4);

  friend class KitControl;

  std::optional<EngineApi> engine_;
  EventDispatch events_;
  DeviceScale scale_;
  std::vector<KitControl*> controls_;  // alive, in creation order
  unsigned triedKinds_ = 0;
  static Kit* current_;  // the engine's callback carries no context
};

}  // namespace kit
