// The full path of the running program, however long, from the wide API.
#pragma once

#include <string>

namespace merit::win32 {

std::u16string modulePath();

}  // namespace merit::win32
