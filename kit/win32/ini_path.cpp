/*
 * Reads at most 255 bytes of a small file, trims them and converts them from the ANSI code page to
 * a wide path; a file that cannot be opened or read gives an empty string.
 */
#include "ini_path.h"

#include <windows.h>

#include "trim_path.h"
#include "win32_handle.h"

namespace kit {

std::wstring readIniPath(const wchar_t* file) {
  winapi::UniqueKernelHandle handle(winapi::fileHandle(CreateFileW(
      file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
      nullptr)));
  if (!handle) return {};
  char bytes[255];
  DWORD got = 0;
  if (!ReadFile(handle.get(), bytes, sizeof bytes, &got, nullptr)) return {};
  const std::string_view text = trimPathBytes(std::string_view(bytes, got));
  if (text.empty()) return {};
  // This first call only measures; with an explicit input size, n counts no terminator.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring path(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), path.data(), n);
  return path;
}

}  // namespace kit
