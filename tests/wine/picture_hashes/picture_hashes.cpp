// The engine's PNG decoding of the files a list names, one line each: the whole picture's
// size and a hash of its pixels, then the same row by row, or the failure. Built natively
// (with Debian's libpng) and for Windows (with the engine's own libpng), so that the Wine
// test can hold the two outputs side by side.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_decode.h"

namespace {

class PixelHash {
 public:
  void add(const uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) hash_ = (hash_ ^ pixels[i]) * 1099511628211ull;
  }
  unsigned long long value() const { return hash_; }

 private:
  unsigned long long hash_ = 1469598103934665603ull;  // FNV-1a
};

class HashingSink final : public exui::PngRowSink {
 public:
  void begin(exui::Size picture) override { picture_ = picture; }
  void row(const uint32_t* pixels) override {
    hash_.add(pixels, static_cast<size_t>(picture_.width));
    ++rows_;
  }
  int rows() const { return rows_; }
  unsigned long long hash() const { return hash_.value(); }

 private:
  exui::Size picture_;
  PixelHash hash_;
  int rows_ = 0;
};

void describe(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  const exui::DecodedPng whole = exui::decodePng(bytes.data(), bytes.size());
  PixelHash wholeHash;
  wholeHash.add(whole.image.pixels.data(), whole.image.pixels.size());
  HashingSink rows;
  const bool rowsOk = exui::decodePngRows(bytes.data(), bytes.size(), rows);
  std::printf("%s whole %s %dx%d %016llx rows %s %d %016llx %s\n", name.c_str(),
              whole.ok ? "ok" : "failed", whole.image.width, whole.image.height,
              wholeHash.value(), rowsOk ? "ok" : "failed", rows.rows(), rows.hash(),
              whole.error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_hashes <file listing one PNG per line>\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  for (std::string name; std::getline(list, name);)
    if (!name.empty()) describe(name);
  return 0;
}
