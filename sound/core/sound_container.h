// Whether a file the decoder does not read may still be a sound the system's multimedia
// player can play: its first bytes name a sound container or codec (OGG, FLAC, WMA, MP4,
// AIFF, ...). The first opening of any file through that player loads the system's whole
// media stack, tens of megabytes and a hundred handles kept for the rest of the run, so a
// file that names no sound (random bytes, a text) is not handed to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sound {

constexpr size_t kContainerHeadBytes = 16;

bool namesASoundContainer(std::span<const uint8_t> head);

}  // namespace sound

namespace sound {

class FileHeads {
 public:
  // Up to `bytes` bytes from the start of the file; fewer (none) when it is shorter (absent).
  virtual std::vector<uint8_t> fileHead(std::u16string_view path, size_t bytes) const = 0;

 protected:
  ~FileHeads() = default;
};

}  // namespace sound
