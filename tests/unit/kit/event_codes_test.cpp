/*
 * Checks by table how an event code becomes an event number: the code less 660 for a control, or
 * less 649 for a window control, and no number from 700 up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "kit_event_codes.h"

namespace {

struct CodeCase {
  int32_t code;
  bool isWindowControl;
  // Empty means the code is dropped; -1 is a real number, as code 659 shows.
  std::optional<int32_t> eventNumber;
};

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(EventNumberFromCode, MapsCodesBelow700AndDropsTheRest) {
  // At the low end the subtraction may not wrap: kMin + 660 still gives kMin, while kMin itself
  // gives nothing.
  const CodeCase cases[] = {
      {660, false, 0},        {661, false, 1},  {668, false, 8},           {669, false, 9},
      {699, false, 39},       {659, false, -1}, {700, false, {}},          {701, false, {}},
      {kMax, false, {}},      {649, true, 0},   {660, true, 11},           {699, true, 50},
      {648, true, -1},        {700, true, {}},  {kMin + 660, false, kMin}, {kMin, false, {}},
      {kMin + 648, true, {}},
  };
  for (const CodeCase& c : cases) {
    EXPECT_EQ(kit::eventNumberFromCode(c.code, c.isWindowControl), c.eventNumber)
        << "code " << c.code << (c.isWindowControl ? " (window)" : "");
  }
}

}  // namespace
