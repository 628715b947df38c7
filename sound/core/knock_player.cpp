#include "knock_player.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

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

void KnockPlayer::retryLater(uint64_t now) {
  nextDeviceTry_ = now + retryMs_;
  retryMs_ = std::min(retry_.lastMs, 2 * retryMs_);
}

void KnockPlayer::deviceFailed() {
  // It could not be opened again: tried again after the back-off.
  closeDevice();
  retryLater(clock_.milliseconds());
}

void KnockPlayer::forget() {
  closeDevice();
  commandString_.stop(commands_);
  nextFallbackPoll_.reset();
  source_ = Source::None;
  stamp_.reset();
  start_.clear();
  start_.shrink_to_fit();
  skipped_ = {};
  pieceFrames_ = pieceAt_ = startAt_ = 0;
}

bool KnockPlayer::readStart(sound::PcmStream& stream, bool& pastStart) {
  format_ = stream.format();
  pastStart = false;
  if (!playableFormat(format_)) return false;
  const uint16_t channels = format_.channels;
  const auto frames = [channels](const std::vector<int16_t>& v) { return v.size() / channels; };
  const auto append = [&](std::vector<int16_t>& to, size_t from, size_t count) {
    to.insert(to.end(), piece_.begin() + static_cast<ptrdiff_t>(from * channels),
              piece_.begin() + static_cast<ptrdiff_t>((from + count) * channels));
  };
  piece_.assign(kPieceFrames * channels, 0);
  const size_t wanted = size_t{format_.sampleRate} * kStartMs / 1000;
  const size_t searched = size_t{format_.sampleRate} * kLeadSearchMs / 1000;
  leadFrames_ = 0;
  start_.clear();
  startIsWhole_ = false;
  std::vector<int16_t> head;  // the file's first second, for a file quiet beyond the search
  bool found = false;
  for (size_t read = 0; read < searched && !found;) {  // up to the first audible sample
    const size_t ask = std::min(kPieceFrames, searched - read);
    const size_t n = stream.read(piece_.data(), ask);
    append(head, 0, std::min(n, wanted - std::min(wanted, frames(head))));
    const size_t loud = firstAudibleFrame(piece_.data(), n, channels);
    if (loud < n) {
      found = true;
      leadFrames_ = read + loud;
      append(start_, loud, n - loud);
      startIsWhole_ = n < ask && !stream.more();
    } else if (n < ask && !stream.more()) {
      return false;  // the end, and nothing audible before it
    }
    read += n;
  }
  if (!found) {  // quiet for longer than the search: played from its first sample
    start_ = std::move(head);
    return true;  // the stream is far past the start
  }
  while (!startIsWhole_ && startFrames() < wanted) {
    const size_t ask = std::min(kPieceFrames, wanted - startFrames());
    const size_t n = stream.read(piece_.data(), ask);
    append(start_, 0, n);
    startIsWhole_ = n < ask && !stream.more();
  }
  pastStart = true;
  return true;
}

bool KnockPlayer::advance(PastStart& s) {
  stepSpent_ = true;
  if (!s.stream) {
    OpenedSound opened = decoder_.open(path_);
    // A file that is not the one the start came from: the next knock reads it afresh.
    if (opened.stamp != stamp_ || !opened.stream || opened.stream->format() != format_) {
      stamp_.reset();
      s.reset();
      return false;
    }
    s.stream = std::move(opened.stream);
    s.skip = leadFrames_ + startFrames();
    s.seekDue = true;
    return true;
  }
  if (std::exchange(s.seekDue, false)) {
    if (s.stream->seek(s.skip)) s.skip = 0;  // samples stored as they are: no decoding
    return true;
  }
  skipped_.resize(kPieceFrames * format_.channels);
  const size_t n = s.stream->read(skipped_.data(), static_cast<size_t>(
                                                       std::min<uint64_t>(kPieceFrames, s.skip)));
  if (n == 0 && !s.stream->more()) {
    stamp_.reset();
    s.reset();
    return false;
  }
  s.skip -= n;
  return true;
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
  bool pastStart = false;
  if (!readStart(*opened.stream, pastStart)) {
    source_ = Source::Silent;  // until the file changes
    start_.clear();
    return false;
  }
  source_ = Source::Decoded;
  if (!startIsWhole_ && pastStart) {
    spare_.wanted = true;
    spare_.stream = std::move(opened.stream);
  }
  return true;
}

bool KnockPlayer::deviceReady() {
  if (deviceOpen_) return true;
  const uint64_t now = clock_.milliseconds();
  if (nextDeviceTry_ && now < *nextDeviceTry_) return false;
  deviceOpen_ = device_.open(format_);
  nextDeviceTry_.reset();
  if (deviceOpen_) {
    retryMs_ = retry_.firstMs;
  } else {
    retryLater(now);
  }
  return deviceOpen_;
}

void KnockPlayer::followOutput() {
  if (!device_.outputChanged()) return;
  nextDeviceTry_.reset();  // a new output: worth an opening at the next knock
  retryMs_ = retry_.firstMs;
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
  return startAt_ == startFrames() && pieceAt_ == pieceFrames_ && !current_.wanted;
}

bool KnockPlayer::feed() {
  // What the device holds of its own first (it plays that whether more comes or not), and
  // a dead stream found here even when there is nothing more to write.
  if (!device_.serve()) return false;
  const uint16_t channels = format_.channels;
  for (;;) {
    const int16_t* data = nullptr;
    size_t frames = 0;
    if (startAt_ < startFrames()) {
      data = start_.data() + startAt_ * channels;
      frames = startFrames() - startAt_;
    } else {
      if (pieceAt_ == pieceFrames_) {
        if (!current_.ready()) return true;  // the end, or the stream is not past the start yet
        if (stepSpent_) return true;  // the next piece at the next step
        pieceFrames_ = current_.stream->read(piece_.data(), kPieceFrames);
        pieceAt_ = 0;
        stepSpent_ = true;
        if (pieceFrames_ == 0) {
          // The end of the file, or a piece of a search past damage: the rest at the next step.
          if (!current_.stream->more()) current_.reset();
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
  stepSpent_ = false;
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
  // The start first, from memory, so the knock is heard at once, and behind it the stream
  // made ready at the last knock, when it is; else it is made ready while the start plays.
  current_ = std::exchange(spare_, PastStart{});
  current_.wanted = !startIsWhole_;
  startAt_ = pieceFrames_ = pieceAt_ = 0;
  closeAt_.reset();
  if (!feedOrReopen()) return false;
  playing_ = true;
  lastPumpAt_ = clock_.milliseconds();
  spare_.wanted = !startIsWhole_;  // for the next knock, after this one's
  return true;
}

void KnockPlayer::pump() {
  const uint64_t now = clock_.milliseconds();
  stepSpent_ = false;
  if (nextFallbackPoll_ && now >= *nextFallbackPoll_) {
    nextFallbackPoll_ = commandString_.closeIfEnded(commands_, now);
  }
  followOutput();
  if (!deviceOpen_) return;
  if (playing_) {
    lastPumpAt_ = now;
    // The device first; then, unless that decoded a piece, one step of work ahead: the
    // playing sound's stream, then the next knock's. The first piece of a stream made ready
    // here is decoded at the next step, the device topped up before it.
    if (!feedOrReopen()) return;
    if (!stepSpent_ && current_.pending()) {
      advance(current_);
    } else if (!stepSpent_ && spare_.pending()) {
      advance(spare_);
    }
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
  // Work ahead waits for nothing but the device's events, which come first.
  if (playing_ && (current_.pending() || spare_.pending())) return clock_.milliseconds();
  // A search past damage goes on a piece at a time, once what was read of it is queued.
  if (playing_ && current_.ready() && pieceAt_ == pieceFrames_ && current_.stream->more()) {
    return clock_.milliseconds();
  }
  std::optional<uint64_t> at = closeAt_;
  // A stream that died signals nothing: looked at anyway while the sound plays.
  if (playing_) at = lastPumpAt_ + kStreamWatchMs;
  if (nextFallbackPoll_ && (!at || *nextFallbackPoll_ < *at)) at = nextFallbackPoll_;
  return at;
}

}  // namespace sound
