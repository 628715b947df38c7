// What the decoding asks of the heap for a chunk that declares a huge length. Its own test
// program: every malloc of the process, libpng's and zlib's among them, comes here first.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "png_decode.h"
#include "png_writer.h"

extern "C" void* __libc_malloc(size_t size);

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};
// A request above this is recorded and refused, so that a decoder that asks for 2 GB fails
// the test without taking it.
constexpr size_t kRefusedAbove = size_t{64} << 20;

}  // namespace

// glibc's own malloc does the work; free, calloc and realloc stay glibc's.
extern "C" void* malloc(size_t size) noexcept {
  if (watching.load(std::memory_order_relaxed)) {
    size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
    if (size > kRefusedAbove) return nullptr;
  }
  return __libc_malloc(size);
}

namespace exui {
namespace {

// The largest single block that decoding these bytes asked for.
size_t largestBlockDecoding(const std::vector<uint8_t>& bytes) {
  largest = 0;
  watching = true;
  (void)decodePng(bytes.data(), bytes.size());
  watching = false;
  return largest;
}

// The picture's own needs (libpng's structures, zlib's window, the rows) stay below this.
constexpr size_t kLittle = 64 * 1024;
constexpr uint32_t kHugeLength = 0x7A000025;

std::vector<uint8_t> picture() {
  return encodePng(rgbaPicture(16, 16, std::vector<uint32_t>(256, 0xFF8040C0u)));
}

TEST(PngAllocationTest, ThePictureAloneAllocatesLittle) {
  const std::vector<uint8_t> png = picture();
  ASSERT_TRUE(decodePng(png.data(), png.size()).ok);
  EXPECT_LT(largestBlockDecoding(png), kLittle);
}

// Inputs the fuzzer stopped on, over Debian's whole libpng: a tEXt chunk that declares
// 0x7A000025 bytes after the pixels, and one of 0x6096C40B bytes before them (whose CRCs
// were then made right, so that a decoder that checks them reads as far).
TEST(PngAllocationTest, TheFuzzersHugeTextChunksAllocateLittle) {
  for (const char* name : {"huge-text-chunk.png", "huge-text-chunk-before-pixels.png"}) {
    std::ifstream file(std::filesystem::path(SANDALBY_FUZZ_SEEDS) / name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GT(bytes.size(), 100u) << name;
    EXPECT_LT(largestBlockDecoding(bytes), kLittle) << name;
  }
}

struct HugeChunk {
  const char* type;
  const char* before;  // the chunk it is put in front of
};

class HugeChunkTest : public testing::TestWithParam<HugeChunk> {};

// Each chunk that some libpng reads into a buffer of its declared length, before the pixels
// and after them; the file ends long before the length it declares.
TEST_P(HugeChunkTest, AllocatesLittle) {
  const std::vector<uint8_t> png = picture();
  const size_t at = chunkOffset(png, GetParam().before);
  ASSERT_NE(at, 0u);
  const std::vector<uint8_t> bytes = withChunk(png, at, GetParam().type, {'a', 0, 'b'}, kHugeLength);
  EXPECT_LT(largestBlockDecoding(bytes), kLittle);
  EXPECT_FALSE(decodePng(bytes.data(), bytes.size()).ok) << "the file ends inside the chunk";
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, HugeChunkTest,
    testing::ValuesIn(std::vector<HugeChunk>{
        {"tEXt", "IDAT"}, {"tEXt", "IEND"}, {"zTXt", "IDAT"}, {"zTXt", "IEND"},
        {"iTXt", "IDAT"}, {"iTXt", "IEND"}, {"iCCP", "IDAT"}, {"eXIf", "IDAT"},
        {"eXIf", "IEND"}, {"sPLT", "IDAT"}, {"pCAL", "IDAT"}, {"sCAL", "IDAT"},
        {"prVt", "IDAT"}, {"prVt", "IEND"}}),
    [](const testing::TestParamInfo<HugeChunk>& param) {
      return std::string(param.param.type) + "Before" + param.param.before;
    });

}  // namespace
}  // namespace exui
