// The knock's sound player. A file of any length plays with bounded memory: its start (the
// first second or so from its first audible sample) is decoded ahead of the first knock and
// kept; each knock cuts what plays, queues that start on the output device at once and
// plays on from a stream of the file past the start, decoded piece by piece as the device's
// queue empties, to the file's end unless the next knock restarts it. The hand-over from the
// start to the stream is sample-exact and queued as soon as the start is: the stream is
// brought past the start while the start plays, between the device's events (its queue
// topped up first), and the stream for the next knock after it; a stream that can seek
// (PCM; MP3 by its frames) goes there by a seek, the quiet lead found once is not decoded
// again. Each step between the device's events (a knock, a pump) does at most one of the
// costly operations, opening the file, seeking and decoding a piece, so the device waits
// for one of them at most, never for their sum. At rest (from start-up to the first knock,
// and once the device has closed after the sound) no stream is held, so the file can be
// replaced while the program runs.
//
// The file is looked at on each knock: when its stamp (size, time) changes it is read
// afresh; gone, it is silence. Its start is its first sample at the audible level within
// its first kLeadSearchMs; a file quiet for longer plays from its first sample, and one with
// nothing audible before its end is no sound. A file the decoder cannot read goes to the
// command-string player (CommandStringPlayer), which plays whatever the system can, when its
// first bytes name a sound container; a file neither can play is not tried again until its
// stamp changes.
//
// The device stays open for a grace period after its opening at start-up (kGraceMs) and
// after the sound has ended (kGraceMs, unless the platform's device, once it has played, is
// better closed at once), so a knock soon after pays no opening, and is closed then: an
// open device keeps the system's stream (and its output) held. It follows the system's
// output: when that changes the device is opened anew on the new one at once, a sound that
// plays going on where it was, what the old stream held played first by the device itself.
// A device that fails under a sound (its endpoint invalidated, its stream dead without a
// word: a dead stream has no events, so while a sound plays the device is looked at every
// kStreamWatchMs whatever it signals) is opened again at once and the sound goes on; only
// an opening that failed makes the player wait: the device is tried again after the
// platform's back-off (DeviceRetry), or as soon as the system has a new output, never per
// knock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_string_player.h"
#include "sound_command.h"
#include "sound_container.h"
#include "decoder.h"
#include "device_retry.h"
#include "output_device.h"

namespace sound {

class MonotonicClock {
 public:
  virtual uint64_t milliseconds() const = 0;

 protected:
  ~MonotonicClock() = default;
};

class KnockPlayer {
 public:
  static constexpr uint64_t kDeviceRetryMs = DeviceRetry{}.firstMs;
  // While a sound plays, the device is served at least this often.
  static constexpr uint64_t kStreamWatchMs = 100;
  static constexpr uint64_t kGraceMs = 1500;
  // How often the command-string player is asked whether its sound has ended.
  static constexpr uint64_t kFallbackPollMs = CommandStringPlayer::kPollMs;
  static constexpr uint32_t kStartMs = 1000;
  // How far into the file its first audible sample is looked for.
  static constexpr uint32_t kLeadSearchMs = 10000;
  static constexpr size_t kPieceFrames = 8192;
  enum class Source { None, Decoded, Silent, CommandString, Unplayable };

  KnockPlayer(const FileProbe& files, const FileHeads& heads, Decoder& decoder,
              OutputDevice& device, SoundCommandSink& commands, const MonotonicClock& clock,
              uint64_t graceMs = kGraceMs, DeviceRetry retry = {})
      : graceMs_(graceMs),
        retry_(retry),
        files_(files),
        heads_(heads),
        decoder_(decoder),
        device_(device),
        commands_(commands),
        clock_(clock) {}
  KnockPlayer(const KnockPlayer&) = delete;
  KnockPlayer& operator=(const KnockPlayer&) = delete;
  ~KnockPlayer() { commandString_.stop(commands_); }

  // Decodes the sound's start and opens the device ahead of the first knock.
  void load(std::u16string_view path);
  // One knock: true when the sound started. Failures are silent for the caller.
  bool play(std::u16string_view path);
  // The sound's own work: more samples for the device, the end of the sound, the end of
  // the grace period. Run on each event of the device and at deadline().
  void pump();
  // When pump() has work without an event of the device; nothing: none.
  std::optional<uint64_t> deadline() const;
  // After a failed pump(): the sound that plays is let go (the device closed, the fallback
  // closed), nothing is left pending, and the next knock starts afresh.
  void abandon();

  Source source() const { return source_; }
  // The device is open: it holds a stream of the system's, playing or ready to.
  bool deviceOpen() const { return deviceOpen_; }

 private:
  // A stream of the file on its way past the start: opened, moved there (one step each),
  // or else brought there a piece at a time between the device's events.
  struct PastStart {
    bool wanted = false;
    std::unique_ptr<sound::PcmStream> stream;
    bool seekDue = false;  // opened: the seek is the next step
    uint64_t skip = 0;     // frames still to pass
    bool ready() const { return stream && !seekDue && skip == 0; }
    bool pending() const { return wanted && !ready(); }
    void reset() { *this = PastStart{}; }
  };

  // Brings the sound (or the fallback) up to the file as it is; false: nothing to play.
  bool follow(std::u16string_view path);
  // Reads the sound's start from a new stream; false when nothing in it is audible.
  // pastStart: the stream is left right after the start.
  bool readStart(sound::PcmStream& stream, bool& pastStart);
  // One step of the stream's way past the start (opening it, seeking, or one piece); false
  // when it cannot get there (the file changed or is shorter), and it is let go.
  bool advance(PastStart& s);
  bool deviceReady();
  // Opened anew on the system's output when that has changed; a failed opening waits.
  void followOutput();
  // Queues what the device takes, decoding a piece only when the step has done no costly
  // work yet; false when the device failed.
  bool feed();
  // feed(), on a device opened again at once when it failed; false when that failed too.
  bool feedOrReopen();
  bool allQueued() const;
  size_t startFrames() const { return format_.channels ? start_.size() / format_.channels : 0; }
  void closeDevice();
  void deviceFailed();
  // The next try after a failed opening, each one later than the one before.
  void retryLater(uint64_t now);
  void forget();

  const uint64_t graceMs_;
  const DeviceRetry retry_;
  const FileProbe& files_;
  const FileHeads& heads_;
  Decoder& decoder_;
  OutputDevice& device_;
  SoundCommandSink& commands_;
  const MonotonicClock& clock_;

  Source source_ = Source::None;
  std::optional<FileStamp> stamp_;  // of the file source_ stands for
  std::u16string path_;
  sound::PcmFormat format_;
  size_t leadFrames_ = 0;        // quiet frames before the start
  std::vector<int16_t> start_;   // the sound's start, from its first audible sample
  bool startIsWhole_ = false;    // the sound ends within its start
  PastStart current_;            // the rest of the sound that plays
  PastStart spare_;              // for the next knock
  std::vector<int16_t> piece_;   // decoded from current_, not yet queued
  std::vector<int16_t> skipped_;  // what a stream passes on its way past the start
  size_t pieceFrames_ = 0, pieceAt_ = 0;
  size_t startAt_ = 0;  // frames of start_ queued
  bool playing_ = false;
  bool deviceOpen_ = false;
  std::optional<uint64_t> closeAt_;        // the grace period's end
  std::optional<uint64_t> nextDeviceTry_;
  uint64_t retryMs_ = retry_.firstMs;  // the wait after the next failure
  uint64_t lastPumpAt_ = 0;          // while playing_: the device was last served then
  // This step (a knock, a pump) has opened, sought or decoded once: the next costly
  // operation waits for the next step, so no step keeps the device waiting for long.
  bool stepSpent_ = false;
  std::optional<uint64_t> nextFallbackPoll_;
  CommandStringPlayer commandString_{u"木鱼"};
};

}  // namespace sound
