// What the tests cannot see from outside a message box: the texts of its child controls.
#pragma once

#include <string>

namespace kit_host {

// Prints one JSON line: every top-level dialog titled `title`, with its children's class
// names and texts.
int describeDialogs(const std::wstring& title);

}  // namespace kit_host
