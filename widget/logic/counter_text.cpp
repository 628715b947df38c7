/*
 * Appends the count's digits, and a negative count's minus sign, to the label's fixed prefix.
 */
#include "counter_text.h"

#include <string>

#include "form_layout.h"

namespace merit {

std::u16string counterText(int32_t count) {
  std::u16string text(layout::kCounterText);
  for (char digit : std::to_string(count)) text += static_cast<char16_t>(digit);
  return text;
}

}  // namespace merit
