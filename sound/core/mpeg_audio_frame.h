// The little of an MPEG audio file that the system's codec needs told: where the audio
// starts (after an ID3v2 tag) and ends (before ID3v1, APE or appended ID3v2 tags), the
// stream's format from its first frame header, and the Xing/Info frame a VBR or LAME
// encoder puts first (it holds no sound, and its LAME part says how many samples of encoder
// delay and padding to drop).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sound {

enum class MpegVersion { Mpeg1, Mpeg2, Mpeg25 };

struct MpegFrameHeader {
  MpegVersion version = MpegVersion::Mpeg1;
  int layer = 3;
  uint32_t bitrateKbps = 0;
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  bool padding = false;
  bool crc = false;              // two bytes of CRC follow the header
  uint32_t frameBytes = 0;       // the whole frame, header included
  uint32_t samplesPerFrame = 0;  // per channel
  bool freeFormat = false;       // no bitrate index: frameBytes was measured
  friend bool operator==(const MpegFrameHeader&, const MpegFrameHeader&) = default;
};

// The frame header in the first four bytes; nothing for a bad sync, a reserved value or a
// free-format bitrate, whose frame length only the next frame tells: give that length
// (of an unpadded frame) as freeFrameBytes to read such a header.
std::optional<MpegFrameHeader> parseMpegFrameHeader(std::span<const uint8_t> bytes,
                                                    uint32_t freeFrameBytes = 0);

// Layer III keeps its main data apart from its frames: each frame's side information says
// how many bytes before the frame's own slot (the bytes after its side information) its main
// data begins, in the slots of the frames before it (the bit reservoir).
uint32_t mainDataSlotBytes(const MpegFrameHeader& header);
// main_data_begin (9 bits in MPEG-1, 8 in MPEG-2 and 2.5); nothing when `frame` is shorter
// than its header and the field.
std::optional<uint32_t> mainDataBegin(std::span<const uint8_t> frame,
                                      const MpegFrameHeader& header);
// The frames before a frame that the decoder's overlap needs decoded from their own main
// data for that frame to decode as in a straight decode: two granules' worth.
uint32_t overlapFrames(const MpegFrameHeader& header);

// The bytes an ID3v2 tag at the start takes (header, body and footer); 0 when there is none.
size_t id3v2TagSize(std::span<const uint8_t> bytes);

struct XingInfo {
  std::optional<uint32_t> frames;  // audio frames in the stream, when given
  uint32_t encoderDelay = 0;       // samples, from the LAME tag
  uint32_t encoderPadding = 0;
  bool hasLameTag = false;
  friend bool operator==(const XingInfo&, const XingInfo&) = default;
};

// The Xing/Info tag in a frame (the whole frame's bytes), or the VBRI tag Fraunhofer's
// encoder writes (its frame count only); nothing when the frame is audio.
std::optional<XingInfo> parseXingFrame(std::span<const uint8_t> frame,
                                       const MpegFrameHeader& header);

struct MpegStream {
  MpegFrameHeader header;        // of the first frame
  std::array<uint8_t, 4> headerBytes{};
  size_t audioOffset = 0;        // first audio frame (after the tag and a Xing frame)
  std::optional<XingInfo> xing;
};

// The stream start: the first frame header right after any ID3v2 tag (junk before it is
// tolerated only when the next frame follows where the header says it does). `file` may be
// the file's head only (16 KiB are plenty); a free-format frame is measured to the next
// header of the same stream in it.
std::optional<MpegStream> findMpegStream(std::span<const uint8_t> file);

// The largest trailing tags read from the file's tail: ID3v1 (128 bytes), APE (its footer
// gives its size) and an appended ID3v2 tag with its footer.
constexpr size_t kMpegTailBytes = 128 + 32 + 10;
// The bytes the tags at the end of a file take; `tail` is the file's last kMpegTailBytes (or
// the whole file when it is shorter). The result may exceed the tail (an APE tag's items).
uint64_t trailingTagBytes(std::span<const uint8_t> tail);

// A frame of silence in the stream's format (no CRC, no padding, empty side information):
// fed after the last frame, it lets the codec give all of that frame's samples.
std::vector<uint8_t> silentFrame(const MpegStream& stream);

}  // namespace sound
