/*
 * Converts UTF-16 text to UTF-8 and either writes it to stdout as a flushed line or escapes it as
 * a quoted JSON string.
 */
#include "kit_host_output.h"

#include <windows.h>

#include <cstdio>

namespace kit_host {

std::string utf8(std::wstring_view text) {
  // WideCharToMultiByte fails on a length of 0, so empty text is answered here.
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

void printLine(std::wstring_view line) {
  const std::string bytes = utf8(line);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string jsonString(std::wstring_view text) {
  std::string out = "\"";
  for (char c : utf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace kit_host
