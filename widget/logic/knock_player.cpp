/*
 * Plays each knock either from decoded sound on the output device or through command strings. Both
 * load() and play() first call follow(), which settles source_ for the file's present stamp;
 * deviceReady() matters only to decoded sound.
 */
#include "knock_player.h"

namespace merit {

// source_ tells which player holds something, so it is read before it is reset. nextDeviceTry_ is
// kept: a changed file does not shorten the wait for a device.
void KnockPlayer::forget() {
  if (source_ == Source::Decoded) device_.release();
  if (source_ == Source::CommandString) commandString_.stop(commands_);
  source_ = Source::None;
  stamp_.reset();
  sound_.reset();
  prepared_ = false;
}

bool KnockPlayer::follow(std::u16string_view path) {
  const std::optional<FileStamp> stamp = files_.fileStamp(path);
  if (!stamp) {  // deleted: silence, and a file put back is read afresh
    forget();
    return false;
  }
  if (stamp_ == stamp) return source_ != Source::Unplayable;
  forget();
  stamp_ = stamp;
  if (std::optional<sound::PcmSound> decoded = decoder_.decode(path)) {
    sound_ = std::make_shared<const sound::PcmSound>(std::move(*decoded));
    source_ = Source::Decoded;
  } else {
    source_ = Source::CommandString;
  }
  // Also true for a command-string file not yet tried; play() finds out.
  return true;
}

bool KnockPlayer::deviceReady() {
  if (prepared_) return true;
  const uint64_t now = clock_.milliseconds();
  // A failure at 10000 ms blocks attempts until 13000.
  if (nextDeviceTry_ && now < *nextDeviceTry_) return false;
  prepared_ = device_.prepare(sound_);
  nextDeviceTry_.reset();
  if (!prepared_) nextDeviceTry_ = now + kDeviceRetryMs;
  return prepared_;
}

void KnockPlayer::load(std::u16string_view path) {
  if (follow(path) && source_ == Source::Decoded) deviceReady();
}

bool KnockPlayer::play(std::u16string_view path) {
  if (!follow(path)) return false;
  if (source_ == Source::CommandString) {
    if (commandString_.play(commands_, files_, path)) return true;
    source_ = Source::Unplayable;  // until the file changes
    return false;
  }
  if (!deviceReady()) return false;
  if (device_.restart()) return true;
  // The device went away under us (unplugged, driver gone): try again later.
  device_.release();
  // sound_ stays, so the retry needs no decoding.
  prepared_ = false;
  nextDeviceTry_ = clock_.milliseconds() + kDeviceRetryMs;
  return false;
}

}  // namespace merit
