#include "module_path.h"

#include <windows.h>

#include "wide_text.h"

namespace merit::win32 {

std::u16string modulePath() {
  // GetModuleFileNameW truncates silently when the buffer is too small, so grow until the
  // path fits (long paths can reach 32767 characters).
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return winapi::fromWide(buffer);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace merit::win32
