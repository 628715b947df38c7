/*
 * Sends command strings to the multimedia system (MCI) and reads a file's size and last write time
 * as one stamp.
 */
#include "system_sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "wide_text.h"

namespace merit::win32 {

uint32_t SystemSound::sendSoundCommand(std::u16string_view command) {
  const std::wstring text = winapi::toWide(command);
  // Returns MCI's own error code, 0 for success.
  return mciSendStringW(text.c_str(), nullptr, 0, nullptr);
}

std::optional<FileStamp> SystemSound::fileStamp(std::u16string_view path) const {
  const std::wstring name = winapi::toWide(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A folder has attributes too, so it is turned away here like a missing file.
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return FileStamp{(uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                   (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                       data.ftLastWriteTime.dwLowDateTime};
}

}  // namespace merit::win32
