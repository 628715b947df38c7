#include "knock_player.h"

#include <algorithm>
#include <cstdlib>

#include "audible_level.h"

namespace sound {
namespace {

bool playableFormat(const sound::PcmFormat& f) {
  return f.sampleRate > 0 && (f.channels == 1 || f.channels == 2);
}

// The first frame of `frames` with a sample at the audible level; frames when none has.
size_t firstAudibleFrame(const int16_t* samples, size_t frames, uint16_t channels) {
  const int16_t* end = samples + frames * channels;
  const int16_t* loud = std::find_if(
      samples, end, [](int16_t s) { return std::abs(int{s}) >= kAudibleLevel; });
  return static_cast<size_t>(loud - samples) / channels;
}

}  // namespace

void KnockPlayer::closeDevice() {
  if (deviceOpen_) device_.close();
  deviceOpen_ = false;
  playing_ = false;
  closeAt_.reset();
  // At rest the file is let go: a stream holds its handle, which keeps writers out.
  spare_.reset();
  current_.reset();
}

void KnockPlayer::deviceFailed() {
  // It could not be opened again: tried again after kDeviceRetryMs.
  closeDevice();
  nextDeviceTry_ = clock_.milliseconds() + kDeviceRetryMs;
}

void KnockPlayer::forget() {
  closeDevice();
  commandString_.stop(commands_);
  nextFallbackPoll_.reset();
  source_ = Source::None;
  stamp_.reset();
  start_.clear();
  start_.shrink_to_fit();
  spare_.reset();
  current_.reset();
  pieceFrames_ = pieceAt_ = startAt_ = 0;
}

bool KnockPlayer::readStart(sound::PcmStream& stream) {
  format_ = stream.format();
  if (!playableFormat(format_)) return false;
  const uint16_t channels = format_.channels;
  piece_.assign(kPieceFrames * channels, 0);
  leadFrames_ = 0;
  start_.clear();
  startIsWhole_ = false;
  for (;;) {  // up to the first audible sample
    const size_t n = stream.read(piece_.data(), kPieceFrames);
    if (n == 0) return false;
    const size_t loud = firstAudibleFrame(piece_.data(), n, channels);
    leadFrames_ += loud;
    if (loud < n) {
      start_.assign(piece_.begin() + static_cast<ptrdiff_t>(loud * channels),
                    piece_.begin() + static_cast<ptrdiff_t>(n * channels));
      startIsWhole_ = n < kPieceFrames;
      break;
    }
  }
  const size_t wanted = size_t{format_.sampleRate} * kStartMs / 1000;
  while (!startIsWhole_ && startFrames() < wanted) {
    const size_t ask = std::min(kPieceFrames, wanted - startFrames());
    const size_t n = stream.read(piece_.data(), ask);
    start_.insert(start_.end(), piece_.begin(), piece_.begin() + static_cast<ptrdiff_t>(n * channels));
    startIsWhole_ = n < ask;
  }
  return true;
}

void KnockPlayer::prepareSpare() {
  if (startIsWhole_ || spare_) return;
  OpenedSound opened = decoder_.open(path_);
  bool same = opened.stamp == stamp_ && opened.stream && opened.stream->format() == format_;
  // Past what the start holds: the quiet lead and the start itself.
  size_t skip = same ? leadFrames_ + startFrames() : 0;
  std::vector<int16_t> scratch(same ? kPieceFrames * format_.channels : 0);
  while (same && skip > 0) {
    const size_t n = opened.stream->read(scratch.data(), std::min(kPieceFrames, skip));
    if (n == 0) same = false;
    skip -= std::min(n, skip);
  }
  // A file that is not the one the start came from: the next knock reads it afresh.
  if (!same) {
    stamp_.reset();
    return;
  }
  spare_ = std::move(opened.stream);
}

bool KnockPlayer::follow(std::u16string_view path) {
  const std::optional<FileStamp> probed = files_.fileStamp(path);
  if (!probed) {  // deleted: silence, and a file put back is read afresh
    forget();
    return false;
  }
  if (stamp_ == probed) return source_ == Source::Decoded || source_ == Source::CommandString;
  forget();
  path_ = path;
  OpenedSound opened = decoder_.open(path);
  if (!opened.stamp) return false;  // gone again: looked at afresh at the next knock
  stamp_ = opened.stamp;  // as read through the handle
  if (!opened.stream) {
    if (!sound::namesASoundContainer(heads_.fileHead(path, sound::kContainerHeadBytes))) {
      source_ = Source::Unplayable;  // no sound at all: not worth the system's media stack
      return false;
    }
    source_ = Source::CommandString;
    return true;
  }
  if (!readStart(*opened.stream)) {
    source_ = Source::Silent;  // until the file changes
    start_.clear();
    return false;
  }
  source_ = Source::Decoded;
  if (!startIsWhole_) spare_ = std::move(opened.stream);
  return true;
}

bool KnockPlayer::deviceReady() {
  if (deviceOpen_) return true;
  const uint64_t now = clock_.milliseconds();
  if (nextDeviceTry_ && now < *nextDeviceTry_) return false;
  deviceOpen_ = device_.open(format_);
  nextDeviceTry_.reset();
  if (!deviceOpen_) nextDeviceTry_ = now + kDeviceRetryMs;
  return deviceOpen_;
}

void KnockPlayer::followOutput() {
  if (!device_.outputChanged()) return;
  nextDeviceTry_.reset();  // a new output: worth an opening at the next knock
  if (deviceOpen_ && !(device_.reopen() && (!playing_ || feed()))) deviceFailed();
}

bool KnockPlayer::feedOrReopen() {
  if (feed()) return true;
  // The device failed under the sound (its endpoint invalidated, a driver gone): opened
  // again at once, on the output the system has now, and the sound goes on where it was.
  if (device_.reopen() && feed()) return true;
  deviceFailed();
  return false;
}

void KnockPlayer::load(std::u16string_view path) {
  // Opened for the first knock (the first opening after start-up is the slow one), and
  // closed after the grace period, so no output is held unused. The whole period: a device
  // that has not played yet queues nothing, even where one that has played is better
  // closed at once (Wine's).
  if (follow(path) && source_ == Source::Decoded && deviceReady()) {
    closeAt_ = clock_.milliseconds() + std::max(graceMs_, kGraceMs);
  }
  spare_.reset();  // the start is kept; the file is read again from a knock on
}

bool KnockPlayer::allQueued() const {
  return startAt_ == startFrames() && pieceAt_ == pieceFrames_ && !current_;
}

bool KnockPlayer::feed() {
  const uint16_t channels = format_.channels;
  for (;;) {
    const int16_t* data = nullptr;
    size_t frames = 0;
    if (startAt_ < startFrames()) {
      data = start_.data() + startAt_ * channels;
      frames = startFrames() - startAt_;
    } else {
      if (pieceAt_ == pieceFrames_) {
        if (!current_) return true;
        pieceFrames_ = current_->read(piece_.data(), kPieceFrames);
        pieceAt_ = 0;
        if (pieceFrames_ == 0) {
          current_.reset();  // the end of the file
          return true;
        }
      }
      data = piece_.data() + pieceAt_ * channels;
      frames = pieceFrames_ - pieceAt_;
    }
    const std::optional<size_t> taken = device_.write(data, frames);
    if (!taken) return false;
    const size_t n = std::min(*taken, frames);
    if (startAt_ < startFrames()) {
      startAt_ += n;
    } else {
      pieceAt_ += n;
    }
    if (n < frames) return true;  // the device's queue is full
  }
}

bool KnockPlayer::play(std::u16string_view path) {
  if (!follow(path)) return false;
  if (source_ == Source::CommandString) {
    if (commandString_.play(commands_, path)) {
      nextFallbackPoll_ = clock_.milliseconds() + kFallbackPollMs;
      return true;
    }
    source_ = Source::Unplayable;  // until the file changes
    return false;
  }
  followOutput();
  if (!deviceReady()) return false;
  device_.cut();  // a sound still playing stops here
  current_.reset();
  startAt_ = pieceFrames_ = pieceAt_ = 0;
  closeAt_.reset();
  // The start first, from memory, so the knock is heard at once; the rest plays on from a
  // stream past the start: the one made ready at the last knock, or one opened now.
  if (!feedOrReopen()) return false;
  playing_ = true;
  if (!spare_) prepareSpare();
  current_ = std::move(spare_);
  prepareSpare();  // for the next knock, while the start plays
  return true;
}

void KnockPlayer::pump() {
  const uint64_t now = clock_.milliseconds();
  if (nextFallbackPoll_ && now >= *nextFallbackPoll_) {
    nextFallbackPoll_.reset();
    if (!commandString_.closeIfEnded(commands_)) nextFallbackPoll_ = now + kFallbackPollMs;
  }
  followOutput();
  if (!deviceOpen_) return;
  if (playing_) {
    if (!feedOrReopen()) return;
    if (allQueued() && !device_.playing()) {  // the sound has ended
      playing_ = false;
      device_.cut();  // a stopped stream does not tick
      closeAt_ = now + graceMs_;
    }
  }
  if (closeAt_ && now >= *closeAt_) closeDevice();
}

void KnockPlayer::abandon() {
  nextFallbackPoll_.reset();
  closeDevice();
  commandString_.stop(commands_);
}

std::optional<uint64_t> KnockPlayer::deadline() const {
  std::optional<uint64_t> at = closeAt_;
  if (nextFallbackPoll_ && (!at || *nextFallbackPoll_ < *at)) at = nextFallbackPoll_;
  return at;
}

}  // namespace sound
