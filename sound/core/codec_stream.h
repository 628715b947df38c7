// The decoder loop: a file's encoded bytes read in pieces through one converter, decoded
// only as far ahead as read() asks, so that memory stays bounded whatever the file's length.
// After the last input the converter is asked again until it gives nothing more (codecs
// hold decoded frames back). The codec's own delay and the encoder's padding are cut off at
// the start and at the end, and more than two channels are mixed down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "file_bytes.h"
#include "mpeg_audio_frame.h"
#include "pcm_conversion.h"
#include "codec.h"
#include "pcm_stream.h"

namespace sound {

struct CodecPlan {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;     // of the converter's output
  uint32_t channelMask = 0;  // its speakers, for the mix-down (0: the usual order)
  uint64_t begin = 0, end = 0;  // the encoded bytes in the file
  std::vector<uint8_t> after;   // fed after them (a frame of silence that flushes the codec)
  size_t inputBlock = 1;        // the input goes in whole blocks, but for the last
  uint64_t skipFrames = 0;      // decoded frames before the sound's first
  uint64_t trimFrames = 0;      // decoded frames after its last
  std::optional<uint64_t> frames;  // the sound's length, when the file says it
  // Samples stored as they are, inputBlock bytes a frame: the stream can seek (a layer III
  // stream seeks by its frames, with a fresh codec).
  bool seekable = false;
  // An MPEG stream, whose first frame this is: the codec is given its whole frames only,
  // each followed by another (or the end); damage between them is skipped.
  std::optional<MpegFrameHeader> mpegFrames;
};

class CodecStream final : public PcmStream {
 public:
  // Bytes fed at most per step: a few KB of input whatever the codec.
  static constexpr size_t kInputPiece = 16 * 1024;
  // Samples taken at most per step (the output room offered to the converter).
  static constexpr size_t kOutputRoom = 32 * 1024;
  // Steps after the last input: far more than a codec holding one piece's output needs.
  static constexpr int kMostDrainSteps = 4096;
  // Layer III frames a seek walks back over at most, for the bit reservoir (511 bytes at
  // most) of a frame in a stream whose frames hold a few bytes of main data each.
  static constexpr size_t kMostFramesBack = 1024;
  // A search for the next frame past damage: the bytes looked at per read() at most (a few
  // ms), and how far it goes before the file is taken to have ended.
  static constexpr uint64_t kSearchStepBytes = 256 * 1024;
  static constexpr uint64_t kMostSearchBytes = 8 * 1024 * 1024;
  // After damage: the fade into the silence that stands for it and out of it.
  static constexpr uint32_t kFadeMs = 4;

  CodecStream(std::unique_ptr<FileBytes> file, std::unique_ptr<Codec> converter,
                 CodecPlan plan);
  PcmFormat format() const override;
  size_t read(int16_t* out, size_t maxFrames) override;
  bool seek(uint64_t frame) override;
  bool more() const override;

 private:
  // One step of the converter; ended_ once it is drained (or failed).
  void decodeMore();
  void refill();
  // Layer III: a fresh codec from the first frame whose main data the frame that holds
  // `frame` needs, through its reservoir and the decoder's overlap; false when the frames
  // cannot be walked back that far (the stream's start, damage) or no fresh codec can be had.
  bool seekFrames(uint64_t frame);
  // MPEG: whole frames of the stream into the input, past damage; false when no room is
  // left.
  bool refillFrames();
  // The length of the frame of the stream at `at`, whole in the file; `followed`: only
  // when another frame of the stream follows it (or the end).
  std::optional<uint32_t> frameAt(uint64_t at, bool followed);
  // A free-format stream's frame length less padding (0 for the others), to read headers by.
  uint32_t freeFrameBytes() const;
  // The header of the frame of the stream at `at`, whole in the file.
  std::optional<MpegFrameHeader> headerAt(uint64_t at);
  // The next frame of the stream from `from` on, looked for up to `to`; the end when there is
  // none before the end, nothing when there is none before `to`.
  std::optional<uint64_t> resync(uint64_t from, uint64_t to);
  // Up to `n` of the file's bytes at `at`, through the look-ahead.
  std::span<const uint8_t> bytesAt(uint64_t at, size_t n);
  // Layer III after damage: the frames from the new sync on are not played until they decode
  // from their own main data (and the overlap's frames did too).
  void recover(std::span<const uint8_t> frame);
  // The codec's output, muted and faded where damage was skipped.
  void hush(int16_t* samples, size_t frames);
  void keep(int16_t* samples, size_t frames);
  size_t pendingFrames() const { return (pending_.size() - pendingAt_) / mix_.outChannels(); }

  std::unique_ptr<FileBytes> file_;
  std::unique_ptr<Codec> converter_;
  CodecPlan plan_;
  ChannelMix mix_;

  std::vector<uint8_t> input_;  // fed, not yet taken by the converter
  std::vector<uint8_t> ahead_;  // MPEG: the file's bytes from aheadAt_, read ahead
  uint64_t aheadAt_ = 0;
  size_t held_ = 0;
  uint64_t next_;           // the file's next byte to read
  size_t afterGiven_ = 0;   // of plan_.after
  bool roomFilled_ = false; // the last step filled the output: let the codec give more first
  bool ended_ = false;
  int drainSteps_ = 0;      // after the last input: a codec that never runs dry is cut off

  // Damage: the codec's output from `from` to `to` (its frames since its start) is silence.
  static constexpr uint64_t kOpen = UINT64_MAX;
  struct Hush {
    uint64_t from, to;
  };
  struct Recovery {
    uint64_t since;      // the frame at the new sync
    uint64_t mainBytes;  // of main data in the frames after it
  };
  std::deque<Hush> hushes_;
  std::optional<Recovery> recovering_;
  bool resynced_ = false;    // the next frame fed is the first after damage
  struct Search {
    uint64_t damageAt, at;  // where the damage began, where the search goes on
  };
  std::optional<Search> search_;
  bool searchStepped_ = false;  // a piece of the search was done in this step
  uint64_t framesFed_ = 0;   // to this codec
  uint64_t decodedOut_ = 0;  // frames this codec gave, skipped ones included

  std::vector<int16_t> room_;     // the converter's output
  std::vector<int16_t> pending_;  // decoded, mixed, not yet read
  size_t pendingAt_ = 0;
  uint64_t skipLeft_;
  uint64_t given_ = 0;  // frames read
};

}  // namespace sound
