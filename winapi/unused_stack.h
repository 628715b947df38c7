// Gives back the pages of the calling thread's stack that lie well below its current frame:
// Wine 8 makes about 964 KiB of every thread's stack resident from the start, however much
// of it the thread ever uses. The pages stay committed (MEM_RESET only says their contents
// are no longer wanted), so the stack grows down into them again as before; on Windows the
// only committed pages there are ones the thread used once, and dropping them is as safe.
#pragma once

#include <windows.h>

#include <cstdint>

namespace winapi {

// Room left untouched below the caller's frame, for the calls this one makes itself.
inline constexpr uintptr_t kStackKeptBelowFrame = 64 * 1024;

// Call from a thread about to wait long; its stack below the frame holds nothing wanted.
[[gnu::noinline]] inline void releaseUnusedStack() {
  volatile char here = 0;
  const uintptr_t frame = reinterpret_cast<uintptr_t>(&here);
  if (frame < kStackKeptBelowFrame) return;
  const uintptr_t keep = (frame - kStackKeptBelowFrame) & ~uintptr_t{4095};
  MEMORY_BASIC_INFORMATION region{};
  if (!VirtualQuery(const_cast<char*>(&here), &region, sizeof region)) return;
  auto at = reinterpret_cast<uintptr_t>(region.AllocationBase);
  while (at < keep && VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region)) {
    const uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    const uintptr_t until = end < keep ? end : keep;
    if (region.State == MEM_COMMIT && region.Protect == PAGE_READWRITE && until > at) {
      VirtualAlloc(reinterpret_cast<void*>(at), until - at, MEM_RESET, PAGE_READWRITE);
    }
    at = end;
  }
}

}  // namespace winapi
