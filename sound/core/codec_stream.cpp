#include "codec_stream.h"

#include <algorithm>
#include <cstring>

namespace sound {

CodecStream::CodecStream(std::unique_ptr<FileBytes> file,
                               std::unique_ptr<Codec> converter, CodecPlan plan)
    : file_(std::move(file)),
      converter_(std::move(converter)),
      plan_(std::move(plan)),
      mix_(std::max<uint16_t>(plan_.channels, 1), plan_.channelMask),
      next_(plan_.begin),
      skipLeft_(plan_.skipFrames) {
  plan_.inputBlock = std::max<size_t>(plan_.inputBlock, 1);
  // At least one block, else whole blocks of about kInputPiece.
  const size_t blocks = std::max<size_t>(kInputPiece / plan_.inputBlock, 1);
  input_.resize(blocks * plan_.inputBlock);
  room_.resize(kOutputRoom - kOutputRoom % mix_.inChannels());
  if (plan_.channels == 0 || !file_ || !converter_) ended_ = true;
}

PcmFormat CodecStream::format() const { return {plan_.sampleRate, mix_.outChannels()}; }

void CodecStream::refill() {
  while (held_ < input_.size()) {
    const auto free = std::span(input_).subspan(held_);
    if (next_ < plan_.end) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(free.size(), plan_.end - next_));
      const size_t got = file_->readAt(next_, free.first(want));
      if (got == 0) {
        next_ = plan_.end;  // unreadable from here: what came is the sound
        continue;
      }
      next_ += got;
      held_ += got;
    } else if (afterGiven_ < plan_.after.size()) {
      const size_t n = std::min(free.size(), plan_.after.size() - afterGiven_);
      std::memcpy(free.data(), plan_.after.data() + afterGiven_, n);
      afterGiven_ += n;
      held_ += n;
    } else {
      return;
    }
  }
}

void CodecStream::decodeMore() {
  if (ended_) return;
  // While the codec fills the room it still holds output: ask for that before feeding more,
  // so what it holds stays one piece's worth.
  if (!roomFilled_) refill();
  const bool last = next_ >= plan_.end && afterGiven_ == plan_.after.size();
  const size_t offered = last ? held_ : held_ - held_ % plan_.inputBlock;
  const auto step = converter_->convert(std::span(input_).first(offered), last, room_);
  if (!step || step->consumed > offered || step->produced > room_.size()) {
    ended_ = true;
    return;
  }
  std::memmove(input_.data(), input_.data() + step->consumed, held_ - step->consumed);
  held_ -= step->consumed;
  roomFilled_ = step->produced == room_.size();
  keep(room_.data(), step->produced / mix_.inChannels());
  if (step->consumed == 0 && step->produced == 0) {
    // Nothing moved: drained after the last input, or a codec that takes no more.
    if (last || held_ == input_.size()) ended_ = true;
  }
  if (last && ++drainSteps_ > kMostDrainSteps) ended_ = true;
}

void CodecStream::keep(const int16_t* samples, size_t frames) {
  const size_t skipped = static_cast<size_t>(std::min<uint64_t>(skipLeft_, frames));
  skipLeft_ -= skipped;
  samples += skipped * mix_.inChannels();
  frames -= skipped;
  if (frames == 0) return;
  if (pendingAt_ > 0 && pendingAt_ * 2 >= pending_.size()) {  // drop what was read
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(pendingAt_));
    pendingAt_ = 0;
  }
  const size_t at = pending_.size();
  pending_.resize(at + frames * mix_.outChannels());
  if (mix_.inChannels() == mix_.outChannels()) {
    std::memcpy(pending_.data() + at, samples, frames * mix_.inChannels() * sizeof(int16_t));
  } else {
    mix_.mix(samples, frames, pending_.data() + at);
  }
}

size_t CodecStream::read(int16_t* out, size_t maxFrames) {
  const uint16_t channels = mix_.outChannels();
  if (plan_.frames) {
    const uint64_t left = *plan_.frames - std::min(given_, *plan_.frames);
    maxFrames = static_cast<size_t>(std::min<uint64_t>(maxFrames, left));
  }
  size_t written = 0;
  while (written < maxFrames) {
    // The last trimFrames are the encoder's padding: held back until the end shows them.
    const size_t pending = pendingFrames();
    const size_t trim = static_cast<size_t>(std::min<uint64_t>(plan_.trimFrames, pending));
    const size_t usable = pending - trim;
    if (usable == 0) {
      if (ended_) break;
      decodeMore();
      continue;
    }
    const size_t n = std::min(usable, maxFrames - written);
    std::memcpy(out + written * channels, pending_.data() + pendingAt_,
                n * channels * sizeof(int16_t));
    pendingAt_ += n * channels;
    written += n;
  }
  given_ += written;
  return written;
}

}  // namespace sound
