/*
 * Opens a file, stamps it with its size and last-write time, and reads from it at given offsets.
 * The size in the stamp, taken once at opening, bounds every later read.
 */
#include "sound_file.h"

#include <windows.h>

#include <string>

#include "wide_text.h"

namespace sound::win32 {

std::unique_ptr<SoundFile> SoundFile::open(std::u16string_view path) {
  const std::wstring name = winapi::toWide(path);
  // No FILE_SHARE_WRITE: a writer would change what we decode under our feet.
  winapi::UniqueKernelHandle file(winapi::fileHandle(
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
  if (!file) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return nullptr;
  }
  const FileStamp stamp{(uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                        (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                            info.ftLastWriteTime.dwLowDateTime};
  return std::unique_ptr<SoundFile>(new SoundFile(std::move(file), stamp));
}

size_t SoundFile::readAt(uint64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  // A short count is the only sign of the file's end or a failed read. With size 100, offset 90
  // and a 20-byte span, one pass reads 10 bytes and the loop ends.
  while (done < out.size() && offset + done < stamp_.size) {
    // The handle is synchronous, so this only carries the 64-bit position, in two halves.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 20));
    DWORD got = 0;
    if (!ReadFile(file_.get(), out.data() + done, want, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace sound::win32
