/*
 * Reads MPEG audio framing from raw bytes with bit tests and table lookups; nothing here decodes
 * sound or keeps state between calls. findMpegStream ties most of it together: it skips a leading
 * ID3v2 tag, tries header positions in turn, measures the frame length where the header gives no
 * bitrate, and then checks the first frame for an encoder's info tag. The stream it returns
 * supplies the header that silentFrame copies. The helpers for main data and overlap work from a
 * header parsed earlier, and trailingTagBytes works on the file's tail alone.
 */
#include "mpeg_audio_frame.h"

#include <algorithm>
#include <array>

namespace sound {
namespace {

// Columns are the header's four-bit bitrate index. Column 0 means free format and index 15 is
// rejected before the lookup, so 15 columns are enough.
constexpr std::array<std::array<uint16_t, 15>, 5> kBitrates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 II, III
}};
// MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so 44100 also stands for 22050 and
// 11025.
constexpr std::array<uint32_t, 3> kRates{44100, 48000, 32000};

// Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would reach
// the sign bit. The caller makes sure four bytes are there.
uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Bytes from the frame's start to its side information's end, where a Xing tag sits.
size_t sideInfoEnd(const MpegFrameHeader& h) {
  const bool mono = h.channels == 1;
  const size_t head = h.crc ? 6 : 4;
  if (h.version == MpegVersion::Mpeg1) return head + (mono ? 17 : 32);
  return head + (mono ? 9 : 17);
}

// A free-format frame's length without its padding: the distance to the next header of the
// same stream (same version, layer, rate and mode, no bitrate either); 0 when none follows.
uint32_t measureFreeFrame(std::span<const uint8_t> b, size_t at) {
  constexpr size_t kLongestFrame = 8192;  // 640 kbit/s at 8 kHz is 5760 bytes
  const uint8_t* h = b.data() + at;
  const bool layer1 = ((h[1] >> 1) & 3) == 3;
  for (size_t next = at + 4; next + 4 <= b.size() && next - at <= kLongestFrame; ++next) {
    const uint8_t* n = b.data() + next;
    // The masks leave out what may differ from frame to frame: the CRC bit, the padding and
    // private bits, and all of the last byte but the channel mode.
    if (n[0] == 0xFF && (n[1] & 0xFE) == (h[1] & 0xFE) && (n[2] & 0xFC) == (h[2] & 0xFC) &&
        (n[3] & 0xC0) == (h[3] & 0xC0)) {
      constexpr size_t kShortest = 24;  // a header and the longest side information
      // The distance includes this frame's own padding, which is taken off: a padded layer III
      // frame whose successor starts 418 bytes on gives 417.
      const size_t padding = (h[2] >> 1) & 1 ? (layer1 ? 4 : 1) : 0;
      return next - at >= kShortest + padding ? static_cast<uint32_t>(next - at - padding) : 0;
    }
  }
  return 0;
}

bool isBitrateFree(std::span<const uint8_t> b) { return b.size() >= 4 && (b[2] >> 4) == 0; }

uint32_t littleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

std::optional<MpegFrameHeader> parseMpegFrameHeader(std::span<const uint8_t> b,
                                                    uint32_t freeFrameBytes) {
  if (b.size() < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::nullopt;
  const int versionBits = (b[1] >> 3) & 3, layerBits = (b[1] >> 1) & 3;
  const int bitrateIndex = b[2] >> 4, rateIndex = (b[2] >> 2) & 3;
  const int emphasis = b[3] & 3;
  const bool free = bitrateIndex == 0;
  // Reserved values are turned away here, which also keeps both table lookups below in range.
  if (versionBits == 1 || layerBits == 0 || (free && freeFrameBytes == 0) || bitrateIndex == 15 ||
      rateIndex == 3 || emphasis == 2) {
    return std::nullopt;
  }
  MpegFrameHeader h;
  h.version = versionBits == 3 ? MpegVersion::Mpeg1
              : versionBits == 2 ? MpegVersion::Mpeg2 : MpegVersion::Mpeg25;
  // The layer bits count downwards: 3 is layer I, 1 is layer III.
  h.layer = 4 - layerBits;
  const bool v1 = h.version == MpegVersion::Mpeg1;
  const size_t table = v1 ? static_cast<size_t>(h.layer - 1) : (h.layer == 1 ? 3 : 4);
  h.bitrateKbps = kBitrates[table][static_cast<size_t>(bitrateIndex)];
  h.sampleRate = kRates[static_cast<size_t>(rateIndex)] /
                 (v1 ? 1 : h.version == MpegVersion::Mpeg2 ? 2 : 4);
  h.channels = ((b[3] >> 6) & 3) == 3 ? 1 : 2;
  h.padding = (b[2] >> 1) & 1;
  h.crc = (b[1] & 1) == 0;
  const uint32_t pad = h.padding ? 1 : 0;
  h.samplesPerFrame = h.layer == 1 ? 384 : (h.layer == 3 && !v1) ? 576 : 1152;
  if (free) {
    h.freeFormat = true;
    h.frameBytes = freeFrameBytes + pad * (h.layer == 1 ? 4 : 1);
    // Derived for information, rounded down: 417 bytes at 44100 Hz with 1152 samples give 127. The
    // 64-bit product keeps a large given length from wrapping.
    h.bitrateKbps = static_cast<uint32_t>(uint64_t{freeFrameBytes} * 8 * h.sampleRate /
                                          h.samplesPerFrame / 1000);
    return h;
  }
  const uint32_t bits = h.bitrateKbps * 1000;
  if (h.layer == 1) {
    h.frameBytes = (12 * bits / h.sampleRate + pad) * 4;
  } else {
    // For MPEG-1 layer III at 128 kbit/s and 44100 Hz this is 144 * 128000 / 44100, rounded down
    // to 417, or 418 with padding.
    h.frameBytes = h.samplesPerFrame / 8 * bits / h.sampleRate + pad;
  }
  return h;
}

uint32_t mainDataSlotBytes(const MpegFrameHeader& h) {
  const size_t side = sideInfoEnd(h);
  // The comparison keeps the unsigned subtraction from wrapping for a frame shorter than its side
  // information.
  return h.frameBytes > side ? static_cast<uint32_t>(h.frameBytes - side) : 0;
}

std::optional<uint32_t> mainDataBegin(std::span<const uint8_t> frame, const MpegFrameHeader& h) {
  const size_t at = h.crc ? 6 : 4;
  if (frame.size() < at + 2) return std::nullopt;
  // Nine bits: the whole first byte and the top bit of the second, so 0x80 0x80 reads as 257.
  if (h.version == MpegVersion::Mpeg1) return uint32_t{frame[at]} << 1 | frame[at + 1] >> 7;
  return frame[at];
}

// An MPEG-1 layer III frame holds two granules of 576 samples, a later version's frame only one.
uint32_t overlapFrames(const MpegFrameHeader& h) { return h.version == MpegVersion::Mpeg1 ? 1 : 2; }

size_t id3v2TagSize(std::span<const uint8_t> b) {
  if (b.size() < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3' || b[3] == 0xFF ||
      b[4] == 0xFF) {
    return 0;
  }
  uint32_t body = 0;
  for (size_t i = 6; i < 10; ++i) {
    if (b[i] & 0x80) return 0;  // sizes are synch-safe: seven bits a byte
    // Size bytes 0, 0, 2, 1 make 2 * 128 + 1 = 257, so the tag takes 267 bytes without a footer.
    body = body << 7 | b[i];
  }
  const bool footer = (b[5] & 0x10) != 0;
  return 10 + size_t{body} + (footer ? 10 : 0);
}

std::optional<XingInfo> parseXingFrame(std::span<const uint8_t> frame,
                                       const MpegFrameHeader& header) {
  // VBRI sits 32 bytes after the header whatever the mode: version, delay, quality, bytes,
  // then the frames.
  constexpr size_t kVbri = 4 + 32;
  if (frame.size() >= kVbri + 18 && std::equal(frame.begin() + kVbri, frame.begin() + kVbri + 4,
                                               "VBRI")) {
    return XingInfo{bigEndian32(frame.data() + kVbri + 14), 0, 0, false};
  }
  size_t at = sideInfoEnd(header);
  if (frame.size() < at + 8) return std::nullopt;
  const uint8_t* tag = frame.data() + at;
  const bool xing = tag[0] == 'X' && tag[1] == 'i' && tag[2] == 'n' && tag[3] == 'g';
  const bool info = tag[0] == 'I' && tag[1] == 'n' && tag[2] == 'f' && tag[3] == 'o';
  if (!xing && !info) return std::nullopt;
  XingInfo result;
  const uint32_t flags = bigEndian32(tag + 4);
  at += 8;
  if (flags & 1) {
    // A cut-off tag still counts as a tag, so the caller does not take its frame for audio.
    if (frame.size() < at + 4) return result;
    result.frames = bigEndian32(frame.data() + at);
    at += 4;
  }
  // Each field is there only when its flag is set, so the LAME part's place depends on all of
  // them. `at` may pass the frame's end here; the size check below comes before any read.
  if (flags & 2) at += 4;    // stream bytes
  if (flags & 4) at += 100;  // seek table
  if (flags & 8) at += 4;    // quality
  // The LAME tag: a nine-byte encoder name, then delay and padding (12 bits each) at 21.
  if (frame.size() < at + 24) return result;
  const uint8_t* lame = frame.data() + at;
  const bool lameName = (lame[0] == 'L' && lame[1] == 'A' && lame[2] == 'M' && lame[3] == 'E') ||
                        (lame[0] == 'L' && lame[1] == 'a' && lame[2] == 'v');
  if (!lameName) return result;
  result.hasLameTag = true;
  // Two 12-bit numbers share the middle byte: 0x24 0x04 0x7A is a delay of 0x240 = 576 and a
  // padding of 0x47A = 1146.
  result.encoderDelay = uint32_t{lame[21]} << 4 | lame[22] >> 4;
  result.encoderPadding = uint32_t{lame[22] & 0x0Fu} << 8 | lame[23];
  return result;
}

std::optional<MpegStream> findMpegStream(std::span<const uint8_t> file) {
  const size_t start = id3v2TagSize(file);
  if (start >= file.size()) return std::nullopt;
  // A little junk between the tag and the audio is common; a false sync in it is ruled out
  // by the frame that must follow.
  constexpr size_t kSearch = 4096;
  for (size_t at = start; at + 4 <= file.size() && at < start + kSearch; ++at) {
    const auto bytes = file.subspan(at);
    // Measuring scans up to 8192 bytes, so it is done only where the first byte could begin a
    // sync.
    const auto header = parseMpegFrameHeader(
        bytes, isBitrateFree(bytes) && bytes[0] == 0xFF ? measureFreeFrame(file, at) : 0);
    if (!header) continue;
    const size_t next = at + header->frameBytes;
    const bool fits = next <= file.size();
    // A header right at the start is accepted even if its frame runs past the given bytes, which
    // may be only the file's head.
    if (at != start) {
      if (!fits) continue;
      const auto following =
          parseMpegFrameHeader(file.subspan(next), header->freeFormat ? header->frameBytes : 0);
      if (!following || following->sampleRate != header->sampleRate ||
          following->layer != header->layer) {
        continue;
      }
    }
    MpegStream stream{*header, {file[at], file[at + 1], file[at + 2], file[at + 3]}, at,
                      std::nullopt};
    const auto frame = file.subspan(at, fits ? header->frameBytes : file.size() - at);
    stream.xing = parseXingFrame(frame, *header);
    // The info frame is no audio, so the audio begins after it, or at the end of the given bytes
    // when the frame is cut off.
    if (stream.xing) stream.audioOffset = fits ? next : file.size();
    return stream;
  }
  return std::nullopt;
}

uint64_t trailingTagBytes(std::span<const uint8_t> tail) {
  uint64_t dropped = 0;
  size_t end = tail.size();
  // `end` is captured by reference: once an ID3v1 tag is taken off, the later lookups match
  // against what stood before it.
  const auto at = [&](size_t back, const char* id, size_t n) {
    return end >= back && std::equal(id, id + n, tail.begin() + static_cast<ptrdiff_t>(end - back));
  };
  if (at(128, "TAG", 3)) {
    dropped += 128;
    end -= 128;
  }
  if (at(10, "3DI", 3)) {  // an ID3v2 tag's footer: the tag ends here
    const uint8_t* f = tail.data() + end - 10;
    uint32_t body = 0;
    bool synchSafe = true;
    for (size_t i = 6; i < 10; ++i) {
      synchSafe = synchSafe && !(f[i] & 0x80);
      body = body << 7 | (f[i] & 0x7F);
    }
    // The body size leaves out the header and the footer, ten bytes each.
    if (synchSafe) dropped += 20 + uint64_t{body};
  } else if (at(32, "APETAGEX", 8)) {
    const uint8_t* f = tail.data() + end - 32;
    const uint32_t size = littleEndian32(f + 12), flags = littleEndian32(f + 20);
    // The APE size counts items and footer but not the optional header, which the top flag bit
    // announces: 232 with a header makes 264. The tail cannot show whether the file really holds
    // that many bytes.
    if (size >= 32) dropped += uint64_t{size} + ((flags & 0x80000000u) ? 32 : 0);
  }
  return dropped;
}

std::vector<uint8_t> silentFrame(const MpegStream& stream) {
  const MpegFrameHeader& h = stream.header;
  const size_t padding = h.padding ? (h.layer == 1 ? 4 : 1) : 0;
  // The padding bit is cleared below, so the length must shrink with it (418 becomes 417) to agree
  // with the header. At least four bytes are kept for the header copy.
  std::vector<uint8_t> frame(std::max<size_t>(h.frameBytes - padding, 4), 0);
  std::copy(stream.headerBytes.begin(), stream.headerBytes.end(), frame.begin());
  frame[1] |= 0x01;                       // no CRC follows the header
  frame[2] &= static_cast<uint8_t>(~0x02);  // no padding byte
  return frame;
}

}  // namespace sound
