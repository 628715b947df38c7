// The knock's sound player: the sound file decoded once and played on one output device
// kept ready, restarted from its start at each knock. The file is looked at on each knock:
// when its stamp (size, time) changes it is decoded afresh; gone, it is silence. A file the
// decoder cannot read goes to the command-string player (KnockSound), which plays whatever
// the system can; a file neither can play is not tried again until its stamp changes. With
// no output device the device is tried again at most every kDeviceRetryMs, never per knock:
// under Wine every failed opening leaks handles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "knock_sound.h"
#include "pcm_sound.h"
#include "sound_command.h"

namespace merit {

class WholeSoundDecoder {
 public:
  // The file's sound as 16-bit PCM starting at its first audible sample; nothing when the
  // file is not one the decoder reads.
  virtual std::optional<sound::PcmSound> decode(std::u16string_view path) = 0;

 protected:
  ~WholeSoundDecoder() = default;
};

class SoundDevice {
 public:
  // Opens the device (when it is not open) for this sound; false when there is no device.
  virtual bool prepare(std::shared_ptr<const sound::PcmSound> sound) = 0;
  // Plays the prepared sound from its start, cutting one that plays; false when it failed.
  virtual bool restart() = 0;
  // Closes the device and lets the sound go.
  virtual void release() = 0;

 protected:
  ~SoundDevice() = default;
};

class MonotonicClock {
 public:
  virtual uint64_t milliseconds() const = 0;

 protected:
  ~MonotonicClock() = default;
};

class KnockPlayer {
 public:
  static constexpr uint64_t kDeviceRetryMs = 3000;
  enum class Source { None, Decoded, CommandString, Unplayable };

  KnockPlayer(const FileProbe& files, WholeSoundDecoder& decoder, SoundDevice& device,
              SoundCommandSink& commands, const MonotonicClock& clock)
      : files_(files), decoder_(decoder), device_(device), commands_(commands), clock_(clock) {}

  // Decodes the file and prepares the device ahead of the first knock.
  void load(std::u16string_view path);
  // One knock: true when the sound started. Failures are silent for the caller.
  bool play(std::u16string_view path);

  Source source() const { return source_; }

 private:
  // Brings the decoded sound (or the fallback) up to the file as it is; false: nothing to play.
  bool follow(std::u16string_view path);
  bool deviceReady();
  void forget();

  const FileProbe& files_;
  WholeSoundDecoder& decoder_;
  SoundDevice& device_;
  SoundCommandSink& commands_;
  const MonotonicClock& clock_;

  Source source_ = Source::None;
  std::optional<FileStamp> stamp_;  // of the file source_ stands for
  std::shared_ptr<const sound::PcmSound> sound_;
  bool prepared_ = false;
  std::optional<uint64_t> nextDeviceTry_;
  KnockSound commandString_{u"木鱼"};
};

}  // namespace merit
