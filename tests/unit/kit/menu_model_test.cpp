/*
 * Checks that menu items answer by command id: check marks are read and written as truth values,
 * and the popup list is built from the items' present state. Each test makes its own menu with
 * sampleMenu(), so a write in one test cannot reach another.
 */
#include "menu_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kit::MenuModel;
using kit::PopupEntry;

// A menu shaped like the program's, with one hidden and one disabled item more.
MenuModel sampleMenu() {
  // The last three values are visible, enabled and checked: item 4's {true, false, true} comes out
  // of popupEntries() as enabled false, checked true. Items 1 and 3 have false for visible and are
  // left out.
  return MenuModel{{1, u"菜单", 0, false, true, false},
                   {2, u"自动功德", 1, true, true, false},
                   {3, u"隐藏", 1, false, true, true},
                   {4, u"灰色", 1, true, false, true},
                   {5, u"退出", 1, true, true, false}};
}

TEST(MenuModel, CheckMarkReadsZeroOrOneAndFlipsOnlyOnAnotherTruth) {
  MenuModel menu = sampleMenu();
  EXPECT_EQ(menu.checkMark(2), 0);
  EXPECT_FALSE(menu.setCheckMark(2, 0));
  // Nonzero counts as checked, so 7 reads back as 1 and the later -1 flips nothing.
  EXPECT_TRUE(menu.setCheckMark(2, 7));
  EXPECT_EQ(menu.checkMark(2), 1);
  EXPECT_FALSE(menu.setCheckMark(2, -1));
  EXPECT_EQ(menu.checkMark(2), 1);
  EXPECT_TRUE(menu.setCheckMark(2, 0));
  EXPECT_EQ(menu.checkMark(2), 0);
}

TEST(MenuModel, UnknownCommandReadsZeroAndIgnoresWrites) {
  MenuModel menu = sampleMenu();
  EXPECT_FALSE(menu.setCheckMark(99, 1));
  EXPECT_EQ(menu.checkMark(99), 0);
  EXPECT_EQ(menu.popupEntries(), sampleMenu().popupEntries());
}

TEST(MenuModel, PopupLeavesOutHiddenItemsAndShowsTheCurrentCheckMarks) {
  MenuModel menu = sampleMenu();
  EXPECT_EQ(menu.popupEntries(), (std::vector<PopupEntry>{{2, u"自动功德", true, false},
                                                          {4, u"灰色", false, true},
                                                          {5, u"退出", true, false}}));
  menu.setCheckMark(2, 1);
  // A disabled item still takes a new mark.
  menu.setCheckMark(4, 0);
  EXPECT_EQ(menu.popupEntries(), (std::vector<PopupEntry>{{2, u"自动功德", true, true},
                                                          {4, u"灰色", false, false},
                                                          {5, u"退出", true, false}}));
}

}  // namespace
