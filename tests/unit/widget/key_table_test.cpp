/*
 * Checks which action a key stroke leads to, from the key, its repeat flag and the modifiers held.
 * Every row of the table runs as a test of its own through the one test body.
 */
#include <gtest/gtest.h>

#include "key_table.h"

namespace merit {
namespace {

// Keys that must lead to no action.
constexpr uint32_t kEscape = 0x1B, kF9 = 0x78, kA = 0x41, kTab = 0x09;

// A row writes a stroke's fields only up to the last one it sets; those left out keep their
// defaults, so {keys::kSpace} is a first press without modifiers.
struct Case {
  const char* name;
  KeyStroke stroke;
  KeyAction action;
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits, without spaces.
class KeyTableTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTableTest, GivesTheKeysAction) {
  // Modifiers count exactly: Shift with F10 opens the menu, but adding Control or Alt gives None.
  EXPECT_EQ(keyAction(GetParam().stroke), GetParam().action);
}

using enum KeyAction;
// virtualKey, repeat, shift, control, alt, windows
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        Case{"SpaceKnocks", {keys::kSpace}, Knock},
        Case{"EnterKnocks", {keys::kEnter}, Knock},
        Case{"HeldSpaceRepeatsNothing", {keys::kSpace, true}, None},
        Case{"HeldEnterRepeatsNothing", {keys::kEnter, true}, None},
        Case{"ShiftSpaceIsNotAKnock", {keys::kSpace, false, true}, None},
        Case{"ControlEnterIsNotAKnock", {keys::kEnter, false, false, true}, None},
        Case{"AltSpaceIsTheSystemMenusKey", {keys::kSpace, false, false, false, true}, None},
        Case{"WindowsSpaceIsTheSystems", {keys::kSpace, false, false, false, false, true}, None},
        Case{"MenuKeyOpensTheMenu", {keys::kMenu}, OpenMenu},
        Case{"ShiftMenuKeyOpensTheMenu", {keys::kMenu, false, true}, OpenMenu},
        Case{"HeldMenuKeyOpensItOnce", {keys::kMenu, true}, None},
        Case{"ShiftF10OpensTheMenu", {keys::kF10, false, true}, OpenMenu},
        Case{"HeldShiftF10OpensItOnce", {keys::kF10, true, true}, None},
        Case{"F10AloneIsTheMenuBarsKey", {keys::kF10}, None},
        Case{"ControlShiftF10IsNotTheMenu", {keys::kF10, false, true, true}, None},
        Case{"AltShiftF10IsNotTheMenu", {keys::kF10, false, true, false, true}, None},
        Case{"ShiftF9IsNothing", {kF9, false, true}, None},
        Case{"LettersDoNothing", {kA}, None},
        Case{"TabDoesNothing", {kTab}, None},
        Case{"EscapeIsNotInTheTable", {kEscape}, None}),
    [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

}  // namespace
}  // namespace merit
