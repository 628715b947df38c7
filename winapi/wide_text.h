// UTF-16 text between the program's own strings (char16_t) and the wide Win32 functions
// (wchar_t, UTF-16 on Windows too): the same code units under two types, converted here
// and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace winapi {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide Win32 text is UTF-16");

inline std::wstring toWide(std::u16string_view text) { return {text.begin(), text.end()}; }
inline std::u16string fromWide(std::wstring_view text) { return {text.begin(), text.end()}; }

// A NUL-terminated text handed to a wide function as it is, without a copy.
inline const wchar_t* wideChars(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace winapi
