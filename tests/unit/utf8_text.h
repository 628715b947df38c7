// UTF-8 for the tests' logs and messages, from the UTF-16 text the code under test uses.
#pragma once

#include <string>
#include <string_view>

namespace unit_test {

std::string utf8(std::u16string_view text);

}  // namespace unit_test
