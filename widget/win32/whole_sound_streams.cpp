/*
 * Turns a sound file into a stream of 16-bit samples held in memory. open() stamps the file,
 * decodes it only when the stamp differs from the kept one, and wraps the result in a
 * PcmSoundStream. Streams share the decoded samples, but each keeps its own place in them.
 */
#include "whole_sound_streams.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "acm_sound_decoder.h"
#include "wide_text.h"
#include "win32_handle.h"

namespace merit::win32 {
namespace {

// 268,435,456 bytes, which fits a DWORD, so the narrowing in the ReadFile call loses nothing.
constexpr uint64_t kLargestFile = 256u << 20;

class PcmSoundStream final : public sound::SoundStream {
 public:
  explicit PcmSoundStream(std::shared_ptr<const sound::PcmSound> sound) : sound_(std::move(sound)) {}
  sound::PcmFormat format() const override { return {sound_->sampleRate, sound_->channels}; }
  size_t read(int16_t* out, size_t maxFrames) override {
    // at_ never passes frames(), so the subtraction cannot wrap. With 1000 frames, at_ at 900 and
    // room for 256, this gives 100, then 0 at every later call.
    const size_t n = std::min(maxFrames, sound_->frames() - at_);
    // Positions count frames while samples are interleaved: frame 100 of a stereo sound starts at
    // sample 200.
    std::memcpy(out, sound_->samples.data() + at_ * sound_->channels,
                n * sound_->channels * sizeof(int16_t));
    at_ += n;
    return n;
  }

 private:
  // Shared, so a stream still being read keeps its samples when open() drops decoded_ for another
  // file.
  std::shared_ptr<const sound::PcmSound> sound_;
  size_t at_ = 0;
};

}  // namespace

OpenedSound WholeSoundStreams::open(std::u16string_view path) {
  OpenedSound opened;
  const std::wstring name = winapi::toWide(path);
  winapi::UniqueKernelHandle file(winapi::fileHandle(
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return opened;
  }
  const uint64_t size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  // Set before decoding, so a file that cannot be decoded still comes back with its stamp, though
  // without a stream.
  opened.stamp = FileStamp{size, uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                                     info.ftLastWriteTime.dwLowDateTime};
  if (decodedStamp_ != opened.stamp) {
    // Both go before the attempt and the stamp returns only after success, so a failed decoding is
    // tried again at the next opening.
    decoded_.reset();
    decodedStamp_.reset();
    if (size == 0 || size > kLargestFile) return opened;
    try {
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      DWORD read = 0;
      if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        return opened;
      }
      bytes.resize(read);
      std::optional<sound::PcmSound> sound = decodeSoundFile(bytes);
      if (!sound || sound->samples.empty()) return opened;
      decoded_ = std::make_shared<const sound::PcmSound>(std::move(*sound));
    } catch (const std::bad_alloc&) {
      return opened;  // too long to decode whole: left to the command-string player
    }
    decodedStamp_ = opened.stamp;
  }
  opened.stream = std::make_unique<PcmSoundStream>(decoded_);
  return opened;
}

}  // namespace merit::win32
