#include "wave_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sound {
namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
bool is(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
constexpr size_t kLargestFormat = 4096;  // a codec's coefficients included
constexpr int kMostChunks = 4096;        // a walk through a file of tiny chunks ends
constexpr uint16_t kMostChannels = 1 << 15;  // more than the mix-down's sums can hold

std::optional<WaveFormat> readFormat(std::span<const uint8_t> f) {
  if (f.size() < 16) return std::nullopt;
  WaveFormat w;
  w.tag = le16(f.data());
  w.channels = le16(f.data() + 2);
  w.sampleRate = le32(f.data() + 4);
  w.blockAlign = le16(f.data() + 12);
  w.bitsPerSample = le16(f.data() + 14);
  if (w.tag == kExtensible) {
    // cbSize (22), valid bits, the speakers' mask, then the subformat GUID, whose first two
    // bytes are the format's tag.
    if (f.size() < 40 || le16(f.data() + 16) < 22) return std::nullopt;
    w.channelMask = le32(f.data() + 20);
    w.tag = le16(f.data() + 24);
  }
  if (w.channels == 0 || w.channels > kMostChannels || w.blockAlign == 0 || w.sampleRate < 1000 || w.sampleRate > 768000) {
    return std::nullopt;
  }
  if (w.tag == kPcm || w.tag == kFloat) {
    w.encoding = w.tag == kPcm ? WaveEncoding::Integer : WaveEncoding::Float;
    if (w.blockAlign % w.channels != 0) return std::nullopt;
    const unsigned container = w.blockAlign / w.channels;
    const bool fits = w.bitsPerSample > 0 && w.bitsPerSample <= container * 8;
    const bool known = w.tag == kPcm ? container >= 1 && container <= 4
                                     : container == 4 || container == 8;
    if (!fits || !known) return std::nullopt;
  } else {
    w.encoding = WaveEncoding::Codec;
  }
  w.formatChunk.assign(f.begin(), f.end());
  return w;
}

}  // namespace

std::optional<WaveFormat> parseWave(FileBytes& file) {
  std::array<uint8_t, 12> riff{};
  if (file.readAt(0, riff) != riff.size() || !is(riff.data(), "RIFF") ||
      !is(riff.data() + 8, "WAVE")) {
    return std::nullopt;
  }
  const uint64_t size = file.size();
  std::optional<WaveFormat> format;
  std::optional<uint64_t> factFrames;
  std::optional<uint64_t> dataOffset, dataBytes;
  // The chunks in whatever order they come, each within the file.
  uint64_t at = 12;
  for (int chunks = 0; chunks < kMostChunks && at + 8 <= size; ++chunks) {
    std::array<uint8_t, 8> head{};
    if (file.readAt(at, head) != head.size()) return std::nullopt;
    const uint64_t declared = le32(head.data() + 4);
    const uint64_t body = at + 8;
    const uint64_t held = std::min(declared, size - body);
    if (is(head.data(), "fmt ")) {
      if (format || held > kLargestFormat) return std::nullopt;
      std::vector<uint8_t> bytes(static_cast<size_t>(held));
      if (file.readAt(body, bytes) != bytes.size()) return std::nullopt;
      format = readFormat(bytes);
      if (!format) return std::nullopt;
    } else if (is(head.data(), "fact") && held >= 4) {
      std::array<uint8_t, 4> frames{};
      if (file.readAt(body, frames) == frames.size()) factFrames = le32(frames.data());
    } else if (is(head.data(), "data") && !dataOffset) {
      dataOffset = body;
      dataBytes = held;
      // A recorder that never wrote the size back (0), or a file cut short: the samples
      // run to the end of the file.
      if (declared == 0 || declared > size - body) {
        dataBytes = size - body;
        break;
      }
    }
    if (declared > size - body) {
      if (format && dataOffset) break;  // what follows the sound is no concern of ours
      return std::nullopt;
    }
    at = body + declared + (declared & 1);  // chunks are padded to even lengths
  }
  if (!format || !dataOffset) return std::nullopt;
  format->dataOffset = *dataOffset;
  format->dataBytes = *dataBytes;
  if (format->encoding == WaveEncoding::Codec) format->codecFrames = factFrames;
  if (format->encoding != WaveEncoding::Codec) format->dataBytes -= *dataBytes % format->blockAlign;
  return format;
}

}  // namespace sound
