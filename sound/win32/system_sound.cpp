/*
 * Passes command strings to MCI and looks files up by path, keeping no state between calls.
 * Failures come back as values: MCI's error code, no stamp, or an empty head.
 */
#include "system_sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <cwchar>
#include <string>

#include "wide_text.h"
#include "win32_handle.h"

namespace sound::win32 {

uint32_t SystemSound::sendSoundCommand(std::u16string_view command, std::u16string* reply) {
  const std::wstring text = winapi::toWide(command);
  // Holds 63 characters and the terminator; it starts empty, so wcslen has an end to find.
  wchar_t answer[64] = L"";
  const uint32_t result = mciSendStringW(text.c_str(), reply ? answer : nullptr,
                                         reply ? 64 : 0, nullptr);
  if (reply) reply->assign(answer, answer + std::wcslen(answer));
  return result;
}

std::optional<FileStamp> SystemSound::fileStamp(std::u16string_view path) const {
  const std::wstring name = winapi::toWide(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  // Built from the same fields as SoundFile's stamp. A high half of 1 and a low half of 5 make
  // 4294967301.
  return FileStamp{(uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                   (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                       data.ftLastWriteTime.dwLowDateTime};
}

std::vector<uint8_t> SystemSound::fileHead(std::u16string_view path, size_t bytes) const {
  const std::wstring name = winapi::toWide(path);
  winapi::UniqueKernelHandle file(winapi::fileHandle(
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr)));
  std::vector<uint8_t> head(bytes);
  DWORD read = 0;
  if (!file || !ReadFile(file.get(), head.data(), static_cast<DWORD>(bytes), &read, nullptr)) {
    read = 0;
  }
  // Shrinks the buffer to what was read: 64 bytes asked of a 10-byte file give 10, a failed open
  // or read none.
  head.resize(read);
  return head;
}

}  // namespace sound::win32
