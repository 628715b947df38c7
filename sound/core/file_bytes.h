// A sound file read in pieces, wherever they lie: the parsers look at its head and tail,
// the decoder reads its audio in order, and nothing ever holds the whole file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace sound {

class FileBytes {
 public:
  virtual ~FileBytes() = default;
  virtual uint64_t size() const = 0;
  // Copies bytes from `offset` into out; returns how many (fewer only at the end, or 0 when
  // the file cannot be read there).
  virtual size_t readAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

// Bytes already in memory, as a file: for the tests and the fuzzer.
class SpanBytes final : public FileBytes {
 public:
  explicit SpanBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  size_t readAt(uint64_t offset, std::span<uint8_t> out) override {
    if (offset >= bytes_.size()) return 0;
    const size_t n = std::min<size_t>(out.size(), bytes_.size() - static_cast<size_t>(offset));
    if (n) std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace sound
