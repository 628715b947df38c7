// What the engine can begin for the form's controls before the host window exists, on
// a thread of its own while the platform brings the window up: both pictures decoded and
// fitted into their boxes, and the labels' font warmed up for the text the first frame
// shows. The window's thread hands each piece to its control's creation.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "kit.h"
#include "merit_form.h"

namespace merit::win32 {

class FormPreparation {
 public:
  FormPreparation() = default;
  // dpi: the one the window is expected to open at (work for another is done again).
  FormPreparation(HINSTANCE instance, kit::Kit& kit, int32_t dpi);

  // The work begun for a control, taken out (nothing when none was begun).
  kit::PreparedWork take(ControlName name);

 private:
  static constexpr size_t kControls = 6;  // every ControlName
  std::array<kit::PreparedWork, kControls> work_;
};

}  // namespace merit::win32
