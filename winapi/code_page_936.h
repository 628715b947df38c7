// Titles travel between the program and the engine as code-page-936 bytes; both sides
// convert with code page 936 explicitly, whatever the system's own code page is.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace winapi {

// Nothing when the system cannot convert (code page 936 is not installed): a failed
// conversion must not pass for an empty text.
inline std::optional<std::string> toCodePage936(std::u16string_view text) {
  if (text.empty()) return std::string();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(936, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(936, 0, wide, length, bytes.data(), n, nullptr, nullptr) != n)
    return std::nullopt;
  return bytes;
}

inline std::optional<std::u16string> fromCodePage936(std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  const int length = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(936, 0, bytes.data(), length, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::u16string text(static_cast<size_t>(n), u'\0');
  if (MultiByteToWideChar(936, 0, bytes.data(), length,
                          reinterpret_cast<wchar_t*>(text.data()), n) != n)
    return std::nullopt;
  return text;
}

}  // namespace winapi
