/*
 * Locates the first audio frame of an MPEG file and reads what its header and an optional Xing or
 * Info tag say. findMpegStream() steps over an ID3v2 tag, tries a header at each byte and passes
 * the accepted frame to parseXingFrame(). The parsers check lengths before they read, so short
 * input gives an empty or partial result.
 */
#include "mpeg_audio_frame.h"

#include <array>

namespace merit::sound {
namespace {

// In kbit/s, the column being the header's four-bit index. Index 15 has no column, so it must be
// refused before the lookup.
constexpr std::array<std::array<uint16_t, 15>, 5> kBitrates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 II, III
}};
// The MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so 44100 becomes 22050 or
// 11025.
constexpr std::array<uint32_t, 3> kRates{44100, 48000, 32000};

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Bytes from the frame's start to its side information's end, where a Xing tag sits.
size_t sideInfoEnd(const MpegFrameHeader& h) {
  // The 4 is the frame header: MPEG-1 gives 36 for stereo and 21 for mono.
  const bool mono = h.channels == 1;
  if (h.version == MpegVersion::Mpeg1) return 4 + (mono ? 17 : 32);
  return 4 + (mono ? 9 : 17);
}

}  // namespace

std::optional<MpegFrameHeader> parseMpegFrameHeader(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::nullopt;
  const int versionBits = (b[1] >> 3) & 3, layerBits = (b[1] >> 1) & 3;
  const int bitrateIndex = b[2] >> 4, rateIndex = (b[2] >> 2) & 3;
  const int emphasis = b[3] & 3;
  // Reserved values, which also weed out false syncs, and bitrate index 0 (free format), whose
  // frame length the header does not tell.
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
      rateIndex == 3 || emphasis == 2) {
    return std::nullopt;
  }
  MpegFrameHeader h;
  h.version = versionBits == 3 ? MpegVersion::Mpeg1
              : versionBits == 2 ? MpegVersion::Mpeg2 : MpegVersion::Mpeg25;
  // The bits count backwards: 3 is layer I, 1 is layer III.
  h.layer = 4 - layerBits;
  const bool v1 = h.version == MpegVersion::Mpeg1;
  const size_t table = v1 ? static_cast<size_t>(h.layer - 1) : (h.layer == 1 ? 3 : 4);
  h.bitrateKbps = kBitrates[table][static_cast<size_t>(bitrateIndex)];
  h.sampleRate = kRates[static_cast<size_t>(rateIndex)] /
                 (v1 ? 1 : h.version == MpegVersion::Mpeg2 ? 2 : 4);
  h.channels = ((b[3] >> 6) & 3) == 3 ? 1 : 2;
  h.padding = (b[2] >> 1) & 1;
  const uint32_t pad = h.padding ? 1 : 0;
  const uint32_t bits = h.bitrateKbps * 1000;
  if (h.layer == 1) {
    h.samplesPerFrame = 384;
    h.frameBytes = (12 * bits / h.sampleRate + pad) * 4;
  } else {
    h.samplesPerFrame = (h.layer == 3 && !v1) ? 576 : 1152;
    // MPEG-1 layer III at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 is 417, or 418 with
    // padding.
    h.frameBytes = h.samplesPerFrame / 8 * bits / h.sampleRate + pad;
  }
  return h;
}

size_t id3v2TagSize(std::span<const uint8_t> b) {
  if (b.size() < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3' || b[3] == 0xFF ||
      b[4] == 0xFF) {
    return 0;
  }
  uint32_t body = 0;
  for (size_t i = 6; i < 10; ++i) {
    if (b[i] & 0x80) return 0;  // sizes are synch-safe: seven bits a byte
    body = body << 7 | b[i];
  }
  const bool footer = (b[5] & 0x10) != 0;
  // The stored size leaves out the ten-byte header and footer: size bytes 0, 0, 2, 1 mean 257, so
  // 267 in all, or 277 with a footer.
  return 10 + size_t{body} + (footer ? 10 : 0);
}

std::optional<XingInfo> parseXingFrame(std::span<const uint8_t> frame,
                                       const MpegFrameHeader& header) {
  size_t at = sideInfoEnd(header);
  // Four bytes of tag name and four of flags.
  if (frame.size() < at + 8) return std::nullopt;
  const uint8_t* tag = frame.data() + at;
  const bool xing = tag[0] == 'X' && tag[1] == 'i' && tag[2] == 'n' && tag[3] == 'g';
  const bool info = tag[0] == 'I' && tag[1] == 'n' && tag[2] == 'f' && tag[3] == 'o';
  if (!xing && !info) return std::nullopt;
  XingInfo result;
  const uint32_t flags = bigEndian32(tag + 4);
  at += 8;
  if (flags & 1) {
    if (frame.size() < at + 4) return result;
    result.frames = bigEndian32(frame.data() + at);
    at += 4;
  }
  // Absent fields take no room, so each flag moves what follows. With all four set in an MPEG-1
  // stereo frame, the encoder name starts at byte 156.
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
  // The middle byte is shared: 0x24, 0x05, 0x10 give a delay of 0x240 (576) and a padding of 0x510
  // (1296).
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
    const auto header = parseMpegFrameHeader(file.subspan(at));
    if (!header) continue;
    const size_t next = at + header->frameBytes;
    const bool fits = next <= file.size();
    // A header right at the start is accepted alone, even if its frame is cut short. After junk,
    // the frame must be whole and followed by one of the same rate and layer.
    if (at != start) {
      if (!fits) continue;
      const auto following = parseMpegFrameHeader(file.subspan(next));
      if (!following || following->sampleRate != header->sampleRate ||
          following->layer != header->layer) {
        continue;
      }
    }
    MpegStream stream{*header, at, std::nullopt};
    const auto frame = file.subspan(at, fits ? header->frameBytes : file.size() - at);
    stream.xing = parseXingFrame(frame, *header);
    // The tag's frame holds information instead of sound, so the audio begins after it.
    if (stream.xing) stream.audioOffset = fits ? next : file.size();
    return stream;
  }
  return std::nullopt;
}

}  // namespace merit::sound
