// The counter label's text: "今日功德：" and the count in signed decimal.
#pragma once

#include <cstdint>
#include <string>

namespace merit {

std::u16string counterText(int32_t count);

}  // namespace merit
