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

// A file whose samples' size says 0 or more than it holds: the samples end where a chunk
// follows them, looked for in the file's last kChunkSearch bytes (the tags a writer puts
// after the samples are small; the samples are not read through).
constexpr size_t kChunkSearch = 1 << 20;
constexpr int kMostChainedChunks = 64;

bool printableId(const uint8_t* p) {
  return std::all_of(p, p + 4, [](uint8_t c) { return c >= 0x20 && c < 0x7F; }) && p[0] != ' ';
}

bool knownId(const uint8_t* p) {
  static constexpr const char* kIds[] = {"LIST", "id3 ", "ID3 ", "bext", "junk", "JUNK", "fmt ",
                                         "fact", "cue ", "smpl", "inst", "PAD ", "iXML", "_PMX",
                                         "acid", "cart", "DISP", "afsp", "levl", "umid", "data"};
  return std::any_of(std::begin(kIds), std::end(kIds),
                     [p](const char* id) { return std::memcmp(p, id, 4) == 0; });
}

// Whether a chunk that is recognisably one starts at `at` of `tail` (the file's last bytes):
// a known id whose size ends within the file, or a printable one from which chunk after
// chunk of printable ids leads to the file's end.
bool chunkStartsAt(std::span<const uint8_t> tail, size_t at) {
  const auto ends = [&](size_t p) {
    return p + 8 <= tail.size() && uint64_t{le32(tail.data() + p + 4)} <= tail.size() - p - 8;
  };
  if (!ends(at) || !printableId(tail.data() + at)) return false;
  if (knownId(tail.data() + at)) return true;
  for (int n = 0; n < kMostChainedChunks; ++n) {
    if (!ends(at) || !printableId(tail.data() + at)) return false;
    const uint64_t next = at + 8 + uint64_t{le32(tail.data() + at + 4)};
    if (next + (next & 1) >= tail.size()) return true;  // its end (and its pad byte) the file's
    at = static_cast<size_t>(next + (next & 1));
  }
  return false;
}

// Where samples of unknown size that start at `body` end: at the first chunk after them, else
// at the file's end.
uint64_t samplesEnd(FileBytes& file, uint64_t body, uint64_t size) {
  const uint64_t from = std::max(body, size > kChunkSearch ? size - kChunkSearch : 0);
  std::vector<uint8_t> tail(static_cast<size_t>(size - from));
  tail.resize(file.readAt(from, tail));
  for (size_t at = 0; at + 8 <= tail.size(); ++at) {
    if (chunkStartsAt(tail, at)) return from + at;
  }
  return size;
}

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
  bool paddedBefore = false;  // samples of unknown size end at a chunk an even count on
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
      // run to the chunk after them, or to the end of the file; the chunks go on there.
      if (declared == 0 || declared > size - body) {
        const uint64_t end = samplesEnd(file, body, size);
        dataBytes = end - body;
        paddedBefore = end < size && *dataBytes % 2 == 0;
        at = end;
        continue;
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
  // An odd count of sample bytes is padded to an even one by a zero byte: with samples of a
  // byte that zero is one at full scale, not a sample.
  std::array<uint8_t, 1> last{};
  if (paddedBefore && format->blockAlign % 2 == 1 && format->dataBytes > 0 &&
      file.readAt(format->dataOffset + format->dataBytes - 1, last) == 1 && last[0] == 0) {
    --format->dataBytes;
  }
  if (format->encoding == WaveEncoding::Codec) format->codecFrames = factFrames;
  if (format->encoding != WaveEncoding::Codec) format->dataBytes -= format->dataBytes % format->blockAlign;
  return format;
}

}  // namespace sound
