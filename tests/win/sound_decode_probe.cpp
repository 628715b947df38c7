// Decodes a sound file through the program's own decoder, piece by piece as the player reads
// it, and prints one JSON line: whether it opened, the format, the decoded frames, the time
// it took and the process's peak memory. With a second argument the samples (16-bit,
// interleaved) are written to that file.
//   sound_decode_probe FILE [RAW_OUT]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "acm_sound_decoder.h"
#include "wide_text.h"
#include "win32_handle.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sound_decode_probe FILE [RAW_OUT]\n");
    return 2;
  }
  LARGE_INTEGER start{}, end{}, frequency{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  merit::win32::AcmSoundDecoder decoder;
  merit::OpenedSound opened = decoder.open(winapi::fromWide(argv[1]));
  winapi::UniqueKernelHandle out;
  if (argc >= 3) {
    out.reset(winapi::fileHandle(CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr)));
  }
  unsigned long long frames = 0;
  unsigned rate = 0, channels = 0;
  if (opened.stream) {
    const merit::sound::PcmFormat format = opened.stream->format();
    rate = format.sampleRate;
    channels = format.channels;
    // Pieces of the size a device buffer asks for.
    std::vector<int16_t> piece(2205 * channels);
    for (;;) {
      const size_t n = opened.stream->read(piece.data(), 2205);
      if (n == 0) break;
      frames += n;
      if (out) {
        DWORD written = 0;
        WriteFile(out.get(), piece.data(), static_cast<DWORD>(n * channels * 2), &written, nullptr);
      }
    }
  }
  QueryPerformanceCounter(&end);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                       sizeof memory);
  const double ms = 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  std::printf("{\"stamp\": %s, \"size\": %llu, \"stream\": %s, \"rate\": %u, \"channels\": %u, "
              "\"frames\": %llu, \"ms\": %.1f, \"peak_working_set\": %lu, \"peak_pagefile\": %lu}\n",
              opened.stamp ? "true" : "false",
              opened.stamp ? static_cast<unsigned long long>(opened.stamp->size) : 0ull,
              opened.stream ? "true" : "false", rate, channels, frames, ms,
              static_cast<unsigned long>(memory.PeakWorkingSetSize),
              static_cast<unsigned long>(memory.PeakPagefileUsage));
  return 0;
}
