/*
 * Subtracts one of two bases, chosen by the kind of control, from an engine code.
 */
#include "kit_event_codes.h"

#include <limits>

#include "exui_abi.h"

namespace kit {

std::optional<int32_t> eventNumberFromCode(int32_t code, bool isWindowControl) {
  if (code >= EXUI_EVENT_DROPPED_FROM) return std::nullopt;
  const int64_t base = isWindowControl ? EXUI_EVENT_BASE_WINDOW : EXUI_EVENT_BASE;
  const int64_t number = int64_t{code} - base;
  // The 64-bit difference lets a very low code be caught here instead of overflowing.
  if (number < std::numeric_limits<int32_t>::min()) return std::nullopt;
  return static_cast<int32_t>(number);
}

}  // namespace kit
