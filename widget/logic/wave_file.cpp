/*
 * Walks the chunks of a RIFF WAVE file held in memory and reports where its 16-bit PCM samples
 * lie, without copying them. The "fmt " chunk has to come before "data", and reaching "data" ends
 * the walk. Sizes come from the file itself, so each is measured against the bytes present before
 * it is used.
 */
#include "wave_file.h"

#include <algorithm>
#include <cstring>

namespace merit::sound {
namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
bool is(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

constexpr uint16_t kPcm = 1, kExtensible = 0xFFFE;

}  // namespace

std::optional<WavePcm> parseWavePcm(std::span<const uint8_t> file) {
  if (file.size() < 12 || !is(file.data(), "RIFF") || !is(file.data() + 8, "WAVE")) {
    return std::nullopt;
  }
  std::optional<WavePcm> format;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint8_t* chunk = file.data() + at;
    const size_t size = le32(chunk + 4);
    const size_t body = at + 8;
    // A data chunk may claim more than the file holds: with 203 bytes left of a claimed 1000, held
    // is 203, and stereo's 4-byte frames cut that to 200.
    const size_t held = std::min(size, file.size() - body);
    if (is(chunk, "fmt ")) {
      if (held < 16) return std::nullopt;
      const uint8_t* f = chunk + 8;
      uint16_t tag = le16(f);
      // The extensible form names its real format in the first two bytes of its GUID.
      if (tag == kExtensible && held >= 40) tag = le16(f + 24);
      const uint16_t channels = le16(f + 2), bits = le16(f + 14), block = le16(f + 12);
      const uint32_t rate = le32(f + 4);
      if (tag != kPcm || bits != 16 || channels < 1 || channels > 2 || block != channels * 2 ||
          rate < 8000 || rate > 192000) {
        return std::nullopt;
      }
      format = WavePcm{rate, channels, 0, 0};
    } else if (is(chunk, "data")) {
      if (!format) return std::nullopt;  // the format comes first
      format->dataOffset = body;
      format->dataBytes = held - held % (format->channels * 2u);
      return format;
    }
    // Past this point the chunk has to be complete, or at would land beyond the end.
    if (size > file.size() - body) return std::nullopt;
    at = body + size + (size & 1);  // chunks are padded to even lengths
  }
  return std::nullopt;
}

}  // namespace merit::sound
