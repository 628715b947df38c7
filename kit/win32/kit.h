// The program's side of the skinned-control kit: the loaded engine (or its absence), the
// kit controls with their host-side positions and typed properties, and the routing of the
// engine's events to the program's handlers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "device_scale.h"
#include "engine_api.h"
#include "event_dispatch.h"
#include "exui_abi.h"

namespace kit {

using exui::ControlKind;

class Kit;

// Work the engine began ahead for one control (its picture decoded and fitted, its font
// warmed up): handed to the control's creation, or let go (and waited for) with this.
class PreparedWork {
 public:
  PreparedWork() = default;
  PreparedWork(ExuiDropPreparedFn drop, ExuiPrepared work) : drop_(drop), work_(work) {}
  PreparedWork(PreparedWork&& other) noexcept
      : drop_(other.drop_), work_(std::exchange(other.work_, nullptr)) {}
  PreparedWork& operator=(PreparedWork&& other) noexcept {
    if (this != &other) {
      reset();
      drop_ = other.drop_;
      work_ = std::exchange(other.work_, nullptr);
    }
    return *this;
  }
  ~PreparedWork() { reset(); }

  explicit operator bool() const { return work_ != nullptr; }
  // For a creation's binding, which takes it.
  ExuiPrepared release() { return std::exchange(work_, nullptr); }

 private:
  void reset() {
    if (work_) drop_(std::exchange(work_, nullptr));
  }
  ExuiDropPreparedFn drop_ = nullptr;
  ExuiPrepared work_ = nullptr;
};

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
  // The bounds of what the engine draws of it now (a picture's ink, turned as drawn), in
  // the same pixels; empty while it is invisible.
  DeviceRect drawnRect() const;
  // The position is kept here, in layout units, and clamped; a change goes to the engine
  // as a new rectangle in device pixels.
  void setPosition(LayoutPoint at);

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
  // `prepared`, when given, goes with the binding and is taken by the engine.
  std::unique_ptr<KitControl> create(ControlKind kind, HWND host, LayoutRect rect,
                                     const ExuiBinding& binding,
                                     PreparedWork prepared = PreparedWork());

  // Work begun ahead of the host window on the engine's work-ahead thread, for a control
  // that is to be created at `dpi`: nothing when the engine is missing or cannot do it. The
  // PNG is copied; the box is the control's rectangle in layout units.
  PreparedWork preparePicture(const uint8_t* png, uint32_t pngSize, LayoutRect rect,
                              int32_t dpi);
  PreparedWork prepareText(std::u16string_view text, std::u16string_view fontFace,
                           int32_t fontSize, uint32_t fontStyle, int32_t dpi);

  void updateCache();
  EventDispatch& events() { return events_; }
  // The control of this kit that a press at `at` (client pixels of `host`) goes to, by the
  // engine's own hit test; null for none (or a control the kit does not hold).
  KitControl* controlAt(HWND host, DevicePoint at) const;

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
