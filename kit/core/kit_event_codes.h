// Turns the codes the engine reports into event numbers (exui_abi.h).
#pragma once

#include <cstdint>
#include <optional>

namespace kit {

// Codes from EXUI_EVENT_DROPPED_FROM up give nothing; otherwise the code minus the base
// (the WindowEx base for the window control). A code so low that its event number does not
// fit an int32_t is dropped too.
std::optional<int32_t> eventNumberFromCode(int32_t code, bool isWindowControl);

}  // namespace kit
