// A path read from a small text file: the text up to any NUL, without the white space and
// line ends an editor leaves at its end.
#pragma once

#include <string_view>

namespace kit {

inline std::string_view trimPathBytes(std::string_view bytes) {
  if (auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  while (!bytes.empty()) {
    char c = bytes.back();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    bytes.remove_suffix(1);
  }
  return bytes;
}

}  // namespace kit
