#include "codec_stream.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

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

bool CodecStream::more() const { return search_.has_value() && !ended_; }

namespace {

// The file's bytes an MPEG stream reads ahead: a few of its longest frames.
constexpr size_t kAheadBytes = 32 * 1024;

bool sameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate &&
         a.channels == b.channels;
}

}  // namespace

std::span<const uint8_t> CodecStream::bytesAt(uint64_t at, size_t n) {
  if (at < aheadAt_ || at + n > aheadAt_ + ahead_.size()) {
    ahead_.resize(static_cast<size_t>(std::min<uint64_t>(kAheadBytes, plan_.end - std::min(at, plan_.end))));
    ahead_.resize(file_->readAt(at, ahead_));
    aheadAt_ = at;
  }
  const size_t from = static_cast<size_t>(at - aheadAt_);
  return std::span<const uint8_t>(ahead_).subspan(from, std::min(n, ahead_.size() - from));
}

uint32_t CodecStream::freeFrameBytes() const {
  // A free-format stream's frames are all as long as its first (less its padding).
  const MpegFrameHeader& first = *plan_.mpegFrames;
  return first.freeFormat ? first.frameBytes - (first.padding ? (first.layer == 1 ? 4 : 1) : 0)
                          : 0;
}

std::optional<MpegFrameHeader> CodecStream::headerAt(uint64_t at) {
  const auto header = parseMpegFrameHeader(bytesAt(at, 4), freeFrameBytes());
  if (!header || !sameStream(*header, *plan_.mpegFrames) || at + header->frameBytes > plan_.end) {
    return std::nullopt;  // no frame of the stream, or one cut short
  }
  return header;
}

std::optional<uint32_t> CodecStream::frameAt(uint64_t at, bool followed) {
  const auto header = headerAt(at);
  if (!header) return std::nullopt;
  const uint64_t next = at + header->frameBytes;
  if (!followed || next == plan_.end) return header->frameBytes;
  const auto following = parseMpegFrameHeader(bytesAt(next, 4), freeFrameBytes());
  if (!following || !sameStream(*following, *plan_.mpegFrames)) return std::nullopt;
  return header->frameBytes;
}

std::optional<uint64_t> CodecStream::resync(uint64_t from, uint64_t to) {
  to = std::min(to, plan_.end);
  for (uint64_t at = from; at < to && at + 4 <= plan_.end; ++at) {
    const auto b = bytesAt(at, 4);
    if (b.size() < 4) return plan_.end;  // unreadable from here
    if (b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && frameAt(at, true)) return at;
  }
  if (to >= plan_.end) return plan_.end;
  return std::nullopt;
}

bool CodecStream::refillFrames() {
  while (next_ < plan_.end) {
    // In step, a frame where the last one ends; after damage, one followed by another.
    const std::optional<uint32_t> length = search_ ? std::nullopt : frameAt(next_, false);
    if (!length) {  // damage: on from the next frame that is followed by another
      if (!search_) search_ = Search{next_, next_ + 1};
      // A piece of the search at a time; a file with no frame for long has ended.
      const uint64_t stop = search_->damageAt + kMostSearchBytes;
      const uint64_t to = std::min(search_->at + kSearchStepBytes, stop);
      if (const std::optional<uint64_t> found = resync(search_->at, to)) {
        next_ = *found;
      } else if (to >= stop) {
        next_ = plan_.end;
      } else {
        search_->at = to;
        searchStepped_ = true;
        return false;
      }
      search_.reset();
      resynced_ = true;
      continue;
    }
    if (input_.size() - held_ < *length) return false;
    const auto frame = bytesAt(next_, *length);
    if (frame.size() < *length) {
      next_ = plan_.end;  // unreadable from here: what came is the sound
      break;
    }
    if (plan_.mpegFrames->layer == 3) recover(frame);
    std::memcpy(input_.data() + held_, frame.data(), frame.size());
    held_ += frame.size();
    next_ += frame.size();
    ++framesFed_;
  }
  ahead_ = {};  // the frames are all read
  return true;
}

void CodecStream::recover(std::span<const uint8_t> frame) {
  const MpegFrameHeader& first = *plan_.mpegFrames;
  const uint64_t samples = first.samplesPerFrame;
  if (std::exchange(resynced_, false)) {
    // The frame at the new sync may be a false one, and those after it reach back into the
    // damage for their main data: what they decode to is not played. The frame's own bytes
    // are not counted on. (Damage again before that: the silence goes on.)
    if (!recovering_) hushes_.push_back({framesFed_ * samples, kOpen});
    recovering_ = Recovery{framesFed_, 0};
    return;
  }
  if (!recovering_) return;
  const auto header = parseMpegFrameHeader(frame, freeFrameBytes());
  const auto reach = header ? mainDataBegin(frame, *header) : std::nullopt;
  const bool held = reach && *reach <= recovering_->mainBytes;
  if (held || framesFed_ - recovering_->since > kMostFramesBack) {
    // From here the frames decode from their own data; once the overlap has them too the
    // sound is as the file has it.
    hushes_.back().to = (framesFed_ + overlapFrames(first)) * samples;
    recovering_.reset();
    return;
  }
  recovering_->mainBytes += header ? mainDataSlotBytes(*header) : 0;
}

bool CodecStream::seekFrames(uint64_t frame) {
  const MpegFrameHeader& first = *plan_.mpegFrames;
  const uint64_t decoded = frame + plan_.skipFrames;  // from the first frame's first sample
  const uint64_t target = decoded / first.samplesPerFrame;
  // The frames the codec would have been given up to the target, past damage as
  // refillFrames() goes; only those since the last damage can be walked back over (the
  // frames after it refer back to what the damage holds).
  struct Walked {
    uint64_t at;
    MpegFrameHeader header;
  };
  std::deque<Walked> since;
  uint64_t at = plan_.begin, walked = 0;
  while (walked <= target && at < plan_.end) {
    if (const std::optional<MpegFrameHeader> header = headerAt(at)) {
      since.push_back({at, *header});
      if (since.size() > kMostFramesBack) since.pop_front();
      at += header->frameBytes;
      ++walked;
    } else {
      since.clear();
      at = resync(at + 1, at + kMostSearchBytes).value_or(plan_.end);
    }
  }
  if (walked <= target) return false;  // the target is past the end: read up to it
  // The frames the overlap needs decoded before the target, then as many before those as
  // the first of them reaches back into for its main data.
  const size_t overlap = overlapFrames(first);
  if (since.size() <= overlap) return false;
  size_t from = since.size() - 1 - overlap;
  const auto reach = mainDataBegin(bytesAt(since[from].at, 8), since[from].header);
  if (!reach) return false;
  for (uint64_t covered = 0; covered < *reach; covered += mainDataSlotBytes(since[from].header)) {
    if (from == 0) return false;  // not held by the frames there are: decoded from the start
    --from;
  }
  std::unique_ptr<Codec> codec = converter_ ? converter_->fresh() : nullptr;
  if (!codec) return false;
  const uint64_t fed = target - (since.size() - 1 - from);  // the first frame fed
  converter_ = std::move(codec);
  next_ = since[from].at;
  held_ = 0;
  afterGiven_ = 0;
  drainSteps_ = 0;
  pending_.clear();
  pendingAt_ = 0;
  roomFilled_ = false;
  framesFed_ = decodedOut_ = 0;
  search_.reset();
  hushes_.clear();
  recovering_.reset();
  resynced_ = false;
  // The frames before the target fill the codec's reservoir and overlap; what they decode
  // to goes.
  skipLeft_ = decoded - fed * first.samplesPerFrame;
  given_ = frame;
  return true;
}

bool CodecStream::seek(uint64_t frame) {
  if (plan_.mpegFrames && plan_.mpegFrames->layer == 3) return seekFrames(frame);
  if (!plan_.seekable) return false;
  next_ = plan_.begin + std::min(plan_.end - plan_.begin, frame * plan_.inputBlock);
  held_ = 0;
  pending_.clear();
  pendingAt_ = 0;
  roomFilled_ = false;
  skipLeft_ = 0;
  given_ = frame;
  return true;
}

void CodecStream::refill() {
  if (plan_.mpegFrames && !refillFrames()) return;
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

void CodecStream::hush(int16_t* samples, size_t frames) {
  const uint64_t begin = decodedOut_, end = decodedOut_ + frames;
  const uint16_t channels = mix_.inChannels();
  const uint64_t fade = std::max<uint64_t>(plan_.sampleRate * kFadeMs / 1000, 1);
  while (!hushes_.empty() && hushes_.front().to != kOpen && hushes_.front().to + fade <= begin) {
    hushes_.pop_front();
  }
  for (const Hush& h : hushes_) {
    // Faded out before it, silent within, faded in after it.
    const uint64_t from = h.from > fade ? h.from - fade : 0;
    const uint64_t to = h.to == kOpen ? kOpen : h.to + fade;
    for (uint64_t at = std::max(begin, from); at < std::min(end, to); ++at) {
      const uint64_t gain = at < h.from ? h.from - at : at < h.to ? 0 : at - h.to;
      int16_t* frame = samples + (at - begin) * channels;
      for (uint16_t c = 0; c < channels; ++c) {
        frame[c] = static_cast<int16_t>(int64_t{frame[c]} * static_cast<int64_t>(gain) /
                                        static_cast<int64_t>(fade));
      }
    }
  }
}

void CodecStream::keep(int16_t* samples, size_t frames) {
  if (!hushes_.empty()) hush(samples, frames);
  decodedOut_ += frames;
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
      // A search past damage is done a piece at a time: read() gives what it has.
      if (std::exchange(searchStepped_, false)) break;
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
