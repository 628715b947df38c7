// The program directory from the program file's full UTF-16 path.
#pragma once

#include <string>
#include <string_view>

namespace merit {

// Everything before the last backslash: "C:\\Sandalby.exe" gives "C:". A path without a
// backslash gives an empty text.
std::u16string programDirectory(std::u16string_view modulePath);

// The current directory to set for a program directory: a bare drive ("C:") needs its
// backslash, or it would name that drive's current directory.
std::u16string currentDirectoryFor(std::u16string_view programDir);

}  // namespace merit
