// A form's popup menu: its items with their check marks, and the entries a popup shows.
// The Win32 side builds a real popup from popupEntries() at every opening, so a changed
// check mark shows from the next opening on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct MenuItem {
  int32_t command;
  std::u16string_view text;
  int32_t level;  // 0: the top entry, 1: its items
  bool shown;
  bool enabled;
  bool checkMark;
};

struct PopupEntry {
  int32_t command;
  std::u16string text;
  bool enabled;
  bool checked;
  friend bool operator==(const PopupEntry&, const PopupEntry&) = default;
};

class MenuModel {
 public:
  explicit MenuModel(std::initializer_list<MenuItem> items);
  template <typename Range>
  explicit MenuModel(const Range& items) : items_(std::begin(items), std::end(items)) {}

  // 0 or 1; unknown commands read 0.
  int32_t checkMark(int32_t command) const;
  // Any nonzero value means on. Returns whether the mark flipped; a write of the same
  // truth, or to an unknown command, changes nothing.
  bool setCheckMark(int32_t command, int32_t value);

  // The items below the top entry, hidden ones left out, in menu order.
  std::vector<PopupEntry> popupEntries() const;

 private:
  MenuItem* find(int32_t command);
  const MenuItem* find(int32_t command) const;

  std::vector<MenuItem> items_;
};

}  // namespace kit
