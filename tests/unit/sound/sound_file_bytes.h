// Sound files built byte by byte for the parser and decoder tests: little-endian fields,
// RIFF chunks, a WAVE "fmt " body.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace sound::test {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }
inline Bytes le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// A chunk padded to an even length; `declared` gives it another size in its header.
inline Bytes chunk(const char* id, const Bytes& body, std::optional<uint32_t> declared = {}) {
  Bytes out = text(id) + le32(declared.value_or(static_cast<uint32_t>(body.size()))) + body;
  if (body.size() & 1) out.push_back(0);
  return out;
}
// A "fmt " body; the block is the channels' samples unless given.
inline Bytes fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t block = 0) {
  if (!block) block = static_cast<uint16_t>(channels * bits / 8);
  return le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits);
}
inline Bytes riff(const Bytes& chunks) {
  return text("RIFF") + le32(uint32_t(chunks.size() + 4)) + text("WAVE") + chunks;
}

}  // namespace sound::test
