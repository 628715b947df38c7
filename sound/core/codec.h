// One codec as the decoder loop drives it: bytes of the file's encoding in, 16-bit PCM out
// (interleaved, in the source's channels). Codecs may keep output back (the system's MP3
// codec holds decoded frames inside and gives them on later calls), so the loop asks again
// with no new input until they give nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace sound {

class Codec {
 public:
  struct Step {
    size_t consumed = 0;  // input bytes taken (the rest is offered again)
    size_t produced = 0;  // samples written to the output
  };
  virtual ~Codec() = default;
  // Converts what it can of `input` into `output`. lastInput: nothing follows what is given
  // now, so the codec may let go of what it holds. Nothing when the codec failed.
  virtual std::optional<Step> convert(std::span<const uint8_t> input, bool lastInput,
                                      std::span<int16_t> output) = 0;
  // A codec of the same format in its starting state, to decode from another frame;
  // nothing when none can be had.
  virtual std::unique_ptr<Codec> fresh() const { return nullptr; }
};

}  // namespace sound
