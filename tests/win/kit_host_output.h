// The host's log: one line per fact, in UTF-8, flushed at once so the tests can read it
// while the host runs.
#pragma once

#include <string>
#include <string_view>

namespace kit_host {

std::string utf8(std::wstring_view text);
void printLine(std::wstring_view line);
// Quoted for a JSON document.
std::string jsonString(std::wstring_view text);

}  // namespace kit_host
