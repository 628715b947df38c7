// The engine's large blocks (pictures, the back buffer) straight from the system's pages,
// given back whole when freed: Wine's heap keeps the pages of a freed block under about
// 508 KiB resident, so a back buffer let go at rest, or a picture's full size once it is
// cut to its ink, would go on counting. Small blocks stay on the C runtime's heap.
//
// A block from VirtualAlloc starts its allocation, at a 64 KiB boundary; a heap block never
// starts one (its header lies before it), so delete tells them apart with one question.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kLargeBlock = 64 * 1024;

bool isLargeBlock(void* p) {
  if ((reinterpret_cast<uintptr_t>(p) & 0xFFFF) != 0) return false;
  MEMORY_BASIC_INFORMATION region{};
  return VirtualQuery(p, &region, sizeof region) && region.AllocationBase == p &&
         region.Type == MEM_PRIVATE;
}

}  // namespace

void* operator new(size_t size) {
  void* p = size >= kLargeBlock ? VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                               PAGE_READWRITE)
                                : std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  if (isLargeBlock(p)) {
    VirtualFree(p, 0, MEM_RELEASE);
  } else {
    std::free(p);
  }
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }
