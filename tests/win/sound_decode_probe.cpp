// Decodes a sound file through the program's own decoder, piece by piece as the player reads
// it, and prints one JSON line: whether it opened, the format, the decoded frames, the time
// it took (and its longest read), and the process's peak memory. With RAW_OUT the samples (16-bit, interleaved) are
// written to that file ("-": nowhere). With "contend", once the first piece is decoded, a
// writer tries to open FILE and FILE is deleted, and decoding goes on.
//   sound_decode_probe FILE [RAW_OUT [contend]]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "system_decoder.h"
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
  sound::win32::SystemDecoder decoder;
  sound::OpenedSound opened = decoder.open(winapi::fromWide(argv[1]));
  winapi::UniqueKernelHandle out;
  if (argc >= 3 && std::wstring(argv[2]) != L"-") {
    out.reset(winapi::fileHandle(CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr)));
  }
  unsigned long long frames = 0;
  unsigned rate = 0, channels = 0;
  const bool contend = argc >= 4 && std::wstring(argv[3]) == L"contend";
  LONGLONG longestRead = 0;
  int writerKeptOut = -1, deleted = -1;
  if (opened.stream) {
    const sound::PcmFormat format = opened.stream->format();
    rate = format.sampleRate;
    channels = format.channels;
    // Pieces of the size a device buffer asks for.
    std::vector<int16_t> piece(2205 * channels);
    for (;;) {
      LARGE_INTEGER before{}, after{};
      QueryPerformanceCounter(&before);
      const size_t n = opened.stream->read(piece.data(), 2205);
      QueryPerformanceCounter(&after);
      longestRead = std::max(longestRead, after.QuadPart - before.QuadPart);
      if (n == 0 && !opened.stream->more()) break;
      if (contend && deleted < 0) {
        winapi::UniqueKernelHandle writer(winapi::fileHandle(CreateFileW(
            argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
        writerKeptOut = writer ? 0 : 1;
        deleted = DeleteFileW(argv[1]) ? 1 : 0;
      }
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
              "\"frames\": %llu, \"ms\": %.1f, \"longest_read_ms\": %.2f, \"peak_working_set\": %lu, \"peak_pagefile\": %lu, "
              "\"writer_kept_out\": %d, \"deleted\": %d}\n",
              opened.stamp ? "true" : "false",
              opened.stamp ? static_cast<unsigned long long>(opened.stamp->size) : 0ull,
              opened.stream ? "true" : "false", rate, channels, frames, ms,
              1000.0 * double(longestRead) / double(frequency.QuadPart),
              static_cast<unsigned long>(memory.PeakWorkingSetSize),
              static_cast<unsigned long>(memory.PeakPagefileUsage), writerKeptOut, deleted);
  return 0;
}
