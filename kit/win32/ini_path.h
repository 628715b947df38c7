// The engine's path as a fallback file holds it.
#pragma once

#include <string>

namespace kit {

// At most the first 255 bytes of the file, in the system code page, without trailing
// white space or line ends; empty when the file is missing or holds nothing.
std::wstring readIniPath(const wchar_t* file);

}  // namespace kit
