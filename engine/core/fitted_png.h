// A PNG decoded straight into its picture fitted into a box: the same FittedPicture as
// fitPicture(decodePng(...).image, box), with only a few rows of the full size in memory
// at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fit.h"

namespace exui {

// Nothing for bytes that do not decode. A box too large for memory throws std::bad_alloc.
std::optional<FittedPicture> decodeFitted(const uint8_t* png, size_t size, Size box);

}  // namespace exui
