// The sound file formats we read ourselves: MPEG audio frame headers, the ID3v2 tag size,
// the Xing/LAME frame, RIFF WAVE chunks, and the trim to the first audible sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "mpeg_audio_frame.h"
#include "sound_file_bytes.h"
#include "file_bytes.h"
#include "wave_file.h"

namespace sound {
namespace {

using namespace test;

TEST(MpegFrameHeader, ReadsTheFormatAndFrameLength) {
  const struct {
    const char* name;
    // The early rows vary one base header, FF FB 90 00: 0x92 sets the padding bit, 0xC0 in the
    // last byte selects mono, and 0x40 selects joint stereo, which still counts as two channels.
    Bytes bytes;
    MpegVersion version;
    int layer;
    uint32_t kbps, rate;
    uint16_t channels;
    uint32_t frameBytes, samples;
  } cases[] = {
      {"MPEG-1 III 128k 44.1k stereo", {0xFF, 0xFB, 0x90, 0x00}, MpegVersion::Mpeg1, 3, 128, 44100, 2, 417, 1152},
      {"padded", {0xFF, 0xFB, 0x92, 0x00}, MpegVersion::Mpeg1, 3, 128, 44100, 2, 418, 1152},
      {"mono", {0xFF, 0xFB, 0x90, 0xC0}, MpegVersion::Mpeg1, 3, 128, 44100, 1, 417, 1152},
      {"MPEG-1 III 48k", {0xFF, 0xFB, 0x94, 0x40}, MpegVersion::Mpeg1, 3, 128, 48000, 2, 384, 1152},
      {"MPEG-2 III 64k 22.05k", {0xFF, 0xF3, 0x80, 0x00}, MpegVersion::Mpeg2, 3, 64, 22050, 2, 208, 576},
      {"MPEG-2.5 III 8k 8kHz", {0xFF, 0xE3, 0x18, 0xC0}, MpegVersion::Mpeg25, 3, 8, 8000, 1, 72, 576},
      {"MPEG-1 II 192k 48k", {0xFF, 0xFD, 0xA4, 0x00}, MpegVersion::Mpeg1, 2, 192, 48000, 2, 576, 1152},
      {"MPEG-1 I 32k 32k", {0xFF, 0xFF, 0x18, 0x00}, MpegVersion::Mpeg1, 1, 32, 32000, 2, 48, 384},
  };
  for (const auto& c : cases) {
    const auto h = parseMpegFrameHeader(c.bytes);
    // The ASSERT leaves the test at once, so the checks below never dereference an empty result.
    ASSERT_TRUE(h) << c.name;
    EXPECT_EQ(h->version, c.version) << c.name;
    EXPECT_EQ(h->layer, c.layer) << c.name;
    EXPECT_EQ(h->bitrateKbps, c.kbps) << c.name;
    EXPECT_EQ(h->sampleRate, c.rate) << c.name;
    EXPECT_EQ(h->channels, c.channels) << c.name;
    EXPECT_EQ(h->frameBytes, c.frameBytes) << c.name;
    EXPECT_EQ(h->samplesPerFrame, c.samples) << c.name;
  }
}

// Rows after the truncated one have all four bytes and spoil one field of a header. 0x7B clears a
// sync bit, 0xEB has version bits 01 and 0xF9 has layer bits 00. The third byte carries bitrate
// index 0 (free format, whose length the header can't give), index 15, or sample rate index 3 in
// 0x9C.
TEST(MpegFrameHeader, RefusesWhatIsNoFrameOrCannotBeSized) {
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"truncated", {0xFF, 0xFB, 0x90}},
      {"bad sync", {0xFF, 0x7B, 0x90, 0x00}},
      {"no sync", {'I', 'D', '3', 0x04}},
      {"reserved version", {0xFF, 0xEB, 0x90, 0x00}},
      {"reserved layer", {0xFF, 0xF9, 0x90, 0x00}},
      {"free format", {0xFF, 0xFB, 0x00, 0x00}},
      {"bad bitrate", {0xFF, 0xFB, 0xF0, 0x00}},
      {"reserved sample rate", {0xFF, 0xFB, 0x9C, 0x00}},
      {"reserved emphasis", {0xFF, 0xFB, 0x90, 0x02}},
  };
  for (const auto& c : cases) EXPECT_FALSE(parseMpegFrameHeader(c.bytes)) << c.name;
}

// The four size bytes carry seven bits each, so 2, 1 means 2 * 128 + 1 = 257, and four times 0x7F
// is 2^28 - 1. The header's ten bytes are not part of that number, nor are the footer's ten, which
// flag 0x10 announces.
TEST(Id3v2, SizeCountsHeaderBodyAndFooter) {
  const struct {
    const char* name;
    Bytes bytes;
    // Zero means no usable tag. The rows pass at most ten bytes, so the size is what the header
    // claims and is not limited to the bytes at hand.
    size_t size;
  } cases[] = {
      {"257-byte body", {'I', 'D', '3', 4, 0, 0, 0, 0, 2, 1}, 10 + 257},
      {"with footer", {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5}, 10 + 5 + 10},
      {"largest", {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, 10 + 0x0FFFFFFF},
      {"not synch-safe", {'I', 'D', '3', 4, 0, 0, 0, 0, 0x80, 0}, 0},
      {"no tag", {0xFF, 0xFB, 0x90, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"cut header", {'I', 'D', '3', 4, 0, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(id3v2TagSize(c.bytes), c.size) << c.name;
}

// A frame of the given header, its side information zeroed, holding `tag` after it.
Bytes frameWith(const Bytes& header, size_t sideInfo, const Bytes& tag, size_t frameBytes) {
  // The frame must have room for the header, the side information and the tag, because the copies
  // below write into it without growing it.
  Bytes frame(frameBytes, 0);
  std::copy(header.begin(), header.end(), frame.begin());
  // The 4 skips the frame header. A frame with a CRC passes its two bytes as part of sideInfo, as
  // in 2 + 17.
  std::copy(tag.begin(), tag.end(), frame.begin() + static_cast<ptrdiff_t>(4 + sideInfo));
  return frame;
}


// "LAME3.100", then the fields before delay/padding, then delay 576 and padding 1000.
const Bytes kLame = text("LAME3.100") + Bytes(12, 0) + Bytes{0x24, 0x03, 0xE8};
// Both headers put the tag at byte 21: MPEG-1 mono and MPEG-2 stereo each have 17 bytes of side
// information. Their frames are 417 and 208 bytes long.
const Bytes kMono44 = {0xFF, 0xFB, 0x90, 0xC0}, kStereo22 = {0xFF, 0xF3, 0x80, 0x00};

TEST(XingFrame, ReadsFramesAndTheLameDelay) {
  // Flags 0x0F announce the frame count (100), the byte count, a 100-byte seek table and the
  // quality, in that order. The LAME part follows the fields present, so a reader must skip the
  // last 108 bytes here, and none of them in the row whose flags are 1.
  const Bytes allFields = Bytes{0, 0, 0, 0x0F} + Bytes{0, 0, 0, 100} + Bytes(4 + 100 + 4, 0);
  const struct {
    const char* name;
    Bytes header;
    // An Info or Xing tag is expected right after the side information, so the last row, with Info
    // at 32 in a mono frame, finds nothing. VBRI sits at 32 whatever the channel mode.
    size_t sideInfo;
    Bytes tag;
    // No value means an ordinary audio frame. A tag without a frame count still gives a XingInfo,
    // with nullopt as its count. The VBRI row has its count in the last four bytes, 0x0102 = 258,
    // and its own delay field is not reported as the encoder delay.
    std::optional<XingInfo> expected;
  } cases[] = {
      {"Info with every field and LAME", kMono44, 17, text("Info") + allFields + kLame,
       XingInfo{100, 576, 1000, true}},
      {"Xing, frames only, LAME", kStereo22, 17, text("Xing") + Bytes{0, 0, 0, 1, 0, 0, 0, 9} + kLame,
       XingInfo{9, 576, 1000, true}},
      {"Info after a CRC", {0xFF, 0xFA, 0x90, 0xC0}, 2 + 17, text("Info") + allFields + kLame,
       XingInfo{100, 576, 1000, true}},
      {"Xing without LAME", kMono44, 17, text("Xing") + Bytes{0, 0, 0, 0} + Bytes(30, 0),
       XingInfo{std::nullopt, 0, 0, false}},
      {"VBRI", kMono44, 32, text("VBRI") + Bytes{0, 1, 0x04, 0x81, 0, 75} + Bytes{0, 1, 0, 0} + Bytes{0, 0, 1, 2},
       XingInfo{258, 0, 0, false}},
      {"an audio frame", kMono44, 17, Bytes(40, 0x55), std::nullopt},
      {"tag at the wrong offset", kMono44, 32, text("Info") + allFields + kLame, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto header = parseMpegFrameHeader(c.header);
    ASSERT_TRUE(header) << c.name;
    // The length comes from the parsed header, so the MPEG-2 row is tested in a 208-byte frame and
    // the others in 417 bytes.
    const Bytes frame = frameWith(c.header, c.sideInfo, c.tag, header->frameBytes);
    EXPECT_EQ(parseXingFrame(frame, *header), c.expected) << c.name;
  }
}

TEST(XingFrame, CutShortIsReadAsFarAsItGoes) {
  const auto header = parseMpegFrameHeader(kMono44);
  // With flag 1 alone, the tag starts at 21, the flags at 25, the frame count at 29 and the LAME
  // part at 33. Its delay and padding take bytes 54 to 56.
  const Bytes frame = frameWith(kMono44, 17, text("Info") + Bytes{0, 0, 0, 1, 0, 0, 0, 7} + kLame, 417);
  for (size_t size = 0; size < 417; ++size) {
    const auto info = parseXingFrame(std::span(frame).first(size), *header);
    // Up to 4 + 17 + 4 + 4 = 29 bytes the flags are incomplete, so there is nothing to report.
    if (size < 29) {
      EXPECT_FALSE(info) << size;
    }
    // From 29 bytes on, the test leaves open how much is found, but a LAME part that is reported
    // must carry the real delay, not one made from missing bytes.
    if (info && info->hasLameTag) {
      EXPECT_EQ(info->encoderDelay, 576u) << size;
    }
  }
}

// A candidate away from the expected start counts when another frame follows where its length
// says. The false sync at 1 claims 417 bytes and so points to 418, inside the first real frame,
// which starts at 5. The lone frame after junk has no follower and is refused.
TEST(MpegStream, StartsAfterTheTagAndTheXingFrame) {
  const Bytes id3 = Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20} + Bytes(20, 0);
  // The flags are zero, so the LAME part comes directly after them.
  const Bytes info = frameWith(kMono44, 17, text("Info") + Bytes{0, 0, 0, 0} + kLame, 417);
  const Bytes audio = frameWith(kMono44, 17, Bytes(8, 0x11), 417);
  const struct {
    const char* name;
    Bytes file;
    // Counted from the start of the file, with the tag and the Info frame already skipped: 10 + 20
    // + 417 in the third row. Offset 0 is a valid answer, so a missing stream needs nullopt.
    std::optional<size_t> audioOffset;
    bool xing;
  } cases[] = {
      {"bare frames", audio + audio, 0, false},
      {"ID3v2 then frames", id3 + audio + audio, 30, false},
      {"ID3v2, Info frame, frames", id3 + info + audio, 30 + 417, true},
      {"junk then two frames", Bytes(7, 0) + audio + audio, 7, false},
      {"junk then a false sync then frames", Bytes{0, 0xFF, 0xFB, 0x90, 0} + audio + audio, 5, false},
      {"a lone frame after junk", Bytes(7, 0) + audio, std::nullopt, false},
      {"text", text("not a sound at all, just some words"), std::nullopt, false},
      {"a tag and nothing after", id3, std::nullopt, false},
      {"empty", Bytes{}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto stream = findMpegStream(c.file);
    ASSERT_EQ(stream.has_value(), c.audioOffset.has_value()) << c.name;
    // Both sides are known to agree here, so an empty stream is an expected one and has nothing
    // more to check.
    if (!stream) continue;
    EXPECT_EQ(stream->audioOffset, *c.audioOffset) << c.name;
    EXPECT_EQ(stream->xing.has_value(), c.xing) << c.name;
    EXPECT_EQ(stream->header.sampleRate, 44100u) << c.name;
  }
}

// ----- WAVE


// What parseWave finds: the encoding, tag, channels, rate, block, data offset and bytes.
struct WaveFound {
  WaveEncoding encoding;
  uint16_t tag, channels;
  uint32_t rate;
  uint16_t block;
  uint64_t dataOffset, dataBytes;
  // The default lets rows for plain formats, which have no channel mask, leave it out.
  uint32_t mask = 0;
};

// Copies the fields to compare into one value, so a table row can state the whole result, or
// nullopt for a refused file. The kept format chunk is not among them;
// KeepsTheFormatChunkForTheCodec checks it.
std::optional<WaveFound> found(const Bytes& file) {
  SpanBytes bytes(file);
  const auto w = parseWave(bytes);
  if (!w) return std::nullopt;
  return WaveFound{w->encoding, w->tag, w->channels, w->sampleRate, w->blockAlign,
                   w->dataOffset, w->dataBytes, w->channelMask};
}

// EXPECT_EQ on the optionals needs this for the values inside them.
bool operator==(const WaveFound& a, const WaveFound& b) {
  return a.encoding == b.encoding && a.tag == b.tag && a.channels == b.channels &&
         a.rate == b.rate && a.block == b.block && a.dataOffset == b.dataOffset &&
         a.dataBytes == b.dataBytes && a.mask == b.mask;
}

// Used by gtest when a row fails. The samples print as offset+length, such as 44+400; the encoding
// is not printed.
std::ostream& operator<<(std::ostream& o, const WaveFound& w) {
  return o << "tag " << w.tag << " ch " << w.channels << " rate " << w.rate << " block "
           << w.block << " data " << w.dataOffset << "+" << w.dataBytes << " mask " << w.mask;
}

Bytes extensibleFmt(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t mask, uint16_t subformat) {
  // The 22 counts the bytes after it: 2 for the valid bits, 4 for the mask and 16 for the
  // subformat, whose first two bytes hold the real tag. The body is thus 16 + 2 + 22 = 40 bytes,
  // and 48 with its chunk header.
  return fmt(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(mask) + le16(subformat) +
         Bytes(14, 0);
}

TEST(WaveFile, FindsTheFormatAndTheSamples) {
  using E = WaveEncoding;
  // This chunk takes 8 + 16 = 24 bytes, so the samples start at 12 + 24 + 8 = 44 when data follows
  // it directly.
  const Bytes stereo = chunk("fmt ", fmt(1, 2, 44100, 16));
  // The result must show tag 1, taken from the subformat, and not the 0xFFFE of the outer field.
  const Bytes extensible = chunk("fmt ", extensibleFmt(1, 48000, 16, 4, 1));
  // IMA ADPCM: a codec's format with its own extra bytes (cbSize 2, samples per block).
  const Bytes ima = chunk("fmt ", le16(0x11) + le16(1) + le32(8000) + le32(4055) + le16(256) +
                                      le16(4) + le16(2) + le16(505));
  const struct {
    const char* name;
    Bytes file;
    // Integer and float samples are cut to whole blocks: 10 bytes held at 4 a block give 8, and 13
    // at 6 give 12. Codec data keeps its part block, 300 bytes at 256 a block. An odd chunk counts
    // with its pad byte, so LIST with 5 bytes moves what follows by 14. A size beyond the file is
    // refused in a chunk that must be skipped to reach fmt, but tolerated for data and after it.
    std::optional<WaveFound> expected;
  } cases[] = {
      {"stereo 44.1k", riff(stereo + chunk("data", Bytes(400, 1))), WaveFound{E::Integer, 1, 2, 44100, 4, 44, 400}},
      {"odd chunk before fmt", riff(chunk("LIST", Bytes(5, 0)) + stereo + chunk("data", Bytes(8, 1))),
       WaveFound{E::Integer, 1, 2, 44100, 4, 12 + 14 + 24 + 8, 8}},
      {"extensible PCM mono", riff(extensible + chunk("data", Bytes(6, 1))),
       WaveFound{E::Integer, 1, 1, 48000, 2, 12 + 48 + 8, 6, 4}},
      {"extensible float 5.1", riff(chunk("fmt ", extensibleFmt(6, 48000, 32, 0x3F, 3)) + chunk("data", Bytes(48, 1))),
       WaveFound{E::Float, 3, 6, 48000, 24, 12 + 48 + 8, 48, 0x3F}},
      {"data cut short: whole frames held", riff(stereo + chunk("data", Bytes(10, 1), 4000)),
       WaveFound{E::Integer, 1, 2, 44100, 4, 44, 8}},
      {"8-bit", riff(chunk("fmt ", fmt(1, 1, 8000, 8)) + chunk("data", Bytes(8, 1))),
       WaveFound{E::Integer, 1, 1, 8000, 1, 44, 8}},
      {"24-bit stereo", riff(chunk("fmt ", fmt(1, 2, 96000, 24)) + chunk("data", Bytes(13, 1))),
       WaveFound{E::Integer, 1, 2, 96000, 6, 44, 12}},
      {"32-bit float", riff(chunk("fmt ", fmt(3, 1, 44100, 32)) + chunk("data", Bytes(8, 1))),
       WaveFound{E::Float, 3, 1, 44100, 4, 44, 8}},
      {"six channels", riff(chunk("fmt ", fmt(1, 6, 8000, 16)) + chunk("data", Bytes(12, 1))),
       WaveFound{E::Integer, 1, 6, 8000, 12, 44, 12}},
      {"µ-law: for the codec, every byte", riff(chunk("fmt ", fmt(7, 1, 8000, 8)) + chunk("data", Bytes(9, 1))),
       WaveFound{E::Codec, 7, 1, 8000, 1, 44, 9}},
      {"IMA ADPCM: a part block kept", riff(ima + chunk("data", Bytes(300, 1))),
       WaveFound{E::Codec, 0x11, 1, 8000, 256, 12 + 28 + 8, 300}},
      {"float of 3 bytes", riff(chunk("fmt ", fmt(3, 1, 8000, 24)) + chunk("data", Bytes(9, 1))), std::nullopt},
      {"more bits than the block holds",
       riff(chunk("fmt ", le16(1) + le16(2) + le32(8000) + le32(16000) + le16(2) + le16(16)) +
            chunk("data", Bytes(8, 1))),
       std::nullopt},
      {"no channels", riff(chunk("fmt ", fmt(1, 0, 8000, 16)) + chunk("data", Bytes(8, 1))), std::nullopt},
      {"rate 0", riff(chunk("fmt ", fmt(1, 1, 0, 16)) + chunk("data", Bytes(8, 1))), std::nullopt},
      {"data before fmt", riff(chunk("data", Bytes(8, 1)) + stereo),
       WaveFound{E::Integer, 1, 2, 44100, 4, 12 + 8, 8}},
      {"data, a list, then fmt", riff(chunk("data", Bytes(8, 1)) + chunk("LIST", Bytes(3, 0)) + stereo),
       WaveFound{E::Integer, 1, 2, 44100, 4, 12 + 8, 8}},
      {"data size 0 (never written back): to the end of the file",
       riff(stereo + chunk("data", Bytes(400, 1), 0)), WaveFound{E::Integer, 1, 2, 44100, 4, 44, 400}},
      {"data size past the end: to the end of the file, whole frames",
       riff(stereo + chunk("data", Bytes(401, 1), 0xFFFFFFF0u)),
       WaveFound{E::Integer, 1, 2, 44100, 4, 44, 400}},
      {"a broken chunk after the samples is no concern",
       riff(stereo + chunk("data", Bytes(8, 1)) + chunk("junk", Bytes(4, 0), 0xFFFFFF00u)),
       WaveFound{E::Integer, 1, 2, 44100, 4, 44, 8}},
      {"data size 0 before fmt: the samples end at it",
       riff(chunk("data", Bytes(8, 1), 0) + stereo), WaveFound{E::Integer, 1, 2, 44100, 4, 12 + 8, 8}},
      {"2^15 channels", riff(chunk("fmt ", fmt(1, 32768, 8000, 8)) + chunk("data", Bytes(32768, 1))),
       WaveFound{E::Integer, 1, 32768, 8000, 32768, 44, 32768}},
      {"more than 2^15 channels", riff(chunk("fmt ", fmt(1, 32769, 8000, 8)) + chunk("data", Bytes(8, 1))),
       std::nullopt},
      {"two fmt chunks", riff(stereo + stereo + chunk("data", Bytes(8, 1))), std::nullopt},
      {"no data", riff(stereo), std::nullopt},
      {"fmt cut short", riff(chunk("fmt ", Bytes(10, 1))), std::nullopt},
      {"extensible cut short", riff(chunk("fmt ", fmt(0xFFFE, 1, 8000, 16) + le16(22))), std::nullopt},
      {"chunk larger than the file", riff(chunk("LIST", Bytes(4, 0), 0xFFFFFFF0u) + stereo), std::nullopt},
      {"RIFF but not WAVE", text("RIFF") + le32(4) + text("AVI "), std::nullopt},
      {"empty", Bytes{}, std::nullopt},
  };
  // Comparing optionals covers both kinds of row: a refusal where a format is expected fails, and
  // so does the reverse.
  for (const auto& c : cases) EXPECT_EQ(found(c.file), c.expected) << c.name;
}

// Samples whose size says 0 (never written back) or more than the file holds end at a chunk
// after them that is recognisably one: a known id whose size ends within the file, or a
// printable one from which chunks lead to the file's end. Else they run to the end.
TEST(WaveFile, SamplesOfUnknownSizeEndAtTheChunkAfterThem) {
  using E = WaveEncoding;
  const Bytes stereo = chunk("fmt ", fmt(1, 2, 44100, 16));
  // With one byte per block no rounding hides an extra byte, so these rows show whether a pad byte
  // was counted as a sample.
  const Bytes mono8 = chunk("fmt ", fmt(1, 1, 8000, 8));
  // 0x81 is neither printable nor zero, so these samples can't pass for a chunk id or a pad byte.
  const Bytes samples(400, 0x81);
  // A well-formed list of 18 bytes, so it needs no padding and its size ends exactly at the end of
  // the file.
  const Bytes info = chunk("LIST", text("INFOINAM") + le32(6) + text("knock") + Bytes{0});
  const struct {
    const char* name;
    Bytes file;
    // A zero byte before the next chunk is taken for padding when the count is odd without it, so
    // 400 bytes ending in 0x00 give 399. The unpadded row puts LIST at the odd offset 445, so a
    // search of even offsets would miss it. In the last row zzzz ends two bytes before the file
    // does, leading to no chunk, and its 16 bytes stay samples: 416.
    uint64_t dataBytes;
  } cases[] = {
      {"size 0, LIST after", riff(stereo + chunk("data", samples, 0) + info), 400},
      {"size past the end, LIST after", riff(stereo + chunk("data", samples, 0xFFFFFFFFu) + info), 400},
      {"size 0, id3 after", riff(stereo + chunk("data", samples, 0) + chunk("id3 ", text("ID3") + Bytes(40, 0))), 400},
      {"size 0, bext after", riff(stereo + chunk("data", samples, 0) + chunk("bext", Bytes(602, 0x20))), 400},
      {"size 0, junk after", riff(stereo + chunk("data", samples, 0) + chunk("junk", Bytes(28, 0))), 400},
      {"size 0, an unknown printable chunk, then LIST", riff(stereo + chunk("data", samples, 0) +
                                                             chunk("zzzz", Bytes(9, 7)) + info), 400},
      {"size 0, an odd LIST, padded", riff(stereo + chunk("data", samples, 0) + chunk("LIST", Bytes(5, 0x41))), 400},
      {"8-bit, odd samples padded, LIST after", riff(mono8 + chunk("data", Bytes(401, 0x81), 0) + info), 401},
      {"8-bit, odd samples unpadded, LIST after",
       riff(mono8 + text("data") + le32(0) + Bytes(401, 0x81) + info), 401},
      {"24-bit mono, odd samples padded, LIST after: whole frames of what is left",
       riff(chunk("fmt ", fmt(1, 1, 8000, 24)) + chunk("data", Bytes(9, 0x11), 0) + info), 9},
      {"8-bit, even samples ending in 0x00, LIST after",
       riff(mono8 + chunk("data", Bytes(399, 0x81) + Bytes{0}, 0) + info), 399},
      {"size 0, nothing after: to the end", riff(stereo + chunk("data", samples, 0)), 400},
      {"size 0, a chunk-like id in the samples whose size overreaches the file",
       riff(stereo + chunk("data", Bytes(100, 0x81) + text("LIST") + le32(1u << 20) + Bytes(292, 0x81), 0)), 400},
      {"size 0, printable bytes in the samples that lead nowhere",
       riff(stereo + chunk("data", Bytes(100, 0x81) + text("abcd") + le32(8) + Bytes(292, 0x81), 0)), 400},
      {"size 0, then fmt", riff(chunk("data", samples, 0) + stereo), 400},
      {"size 0, a printable chunk leading to 2 bytes before the end: samples",
       riff(stereo + chunk("data", samples, 0) + text("zzzz") + le32(6) + Bytes(6, 0x41) + Bytes(2, 0x41)),
       416},
  };
  for (const auto& c : cases) {
    SpanBytes bytes(c.file);
    const auto w = parseWave(bytes);
    // Without a result the next checks would read an empty optional, so the test ends here and
    // names the row.
    ASSERT_TRUE(w) << c.name;
    EXPECT_EQ(w->dataBytes, c.dataBytes) << c.name;
    EXPECT_EQ(w->encoding, E::Integer) << c.name;
  }
}

TEST(WaveFile, KeepsTheFormatChunkForTheCodec) {
  // The numbers agree with each other: a 256-byte mono block has a 4-byte header holding one
  // sample, then 252 bytes of two samples each, 505 in all, and 8000 * 256 / 505 gives 4055 bytes
  // a second.
  const Bytes body = le16(0x11) + le16(1) + le32(8000) + le32(4055) + le16(256) + le16(4) + le16(2) + le16(505);
  const Bytes file = riff(chunk("fmt ", body) + chunk("data", Bytes(256, 0)));
  SpanBytes bytes(file);
  const auto w = parseWave(bytes);
  ASSERT_TRUE(w);
  // The body is kept whole without its chunk header, including the extra bytes after the first 16,
  // where the samples per block are stored.
  EXPECT_EQ(w->formatChunk, body);
}

}  // namespace
}  // namespace sound
