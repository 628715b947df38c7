/*
 * Keeps the menu items in a flat vector searched from the front by command, so a duplicated
 * command resolves to its first item. Check marks change in place, and popupEntries copies the
 * current state out for one popup.
 */
#include "menu_model.h"

#include <algorithm>
#include <utility>

namespace kit {

MenuModel::MenuModel(std::initializer_list<MenuItem> items) : items_(items) {}

const MenuItem* MenuModel::find(int32_t command) const {
  const auto found = std::find_if(items_.begin(), items_.end(), [command](const MenuItem& item) {
    return item.command == command;
  });
  return found == items_.end() ? nullptr : &*found;
}

MenuItem* MenuModel::find(int32_t command) {
  // Casting const away is allowed because this overload runs only on a non-const model, whose
  // items are mutable.
  return const_cast<MenuItem*>(std::as_const(*this).find(command));
}

int32_t MenuModel::checkMark(int32_t command) const {
  const MenuItem* item = find(command);
  return item && item->checkMark ? 1 : 0;
}

bool MenuModel::setCheckMark(int32_t command, int32_t value) {
  MenuItem* item = find(command);
  const bool on = value != 0;
  if (!item || item->checkMark == on) return false;
  item->checkMark = on;
  return true;
}

std::vector<PopupEntry> MenuModel::popupEntries() const {
  std::vector<PopupEntry> entries;
  for (const MenuItem& item : items_) {
    if (item.level < 1 || !item.shown) continue;
    // The text is copied, so an entry does not depend on the storage behind item.text.
    entries.push_back({item.command, std::u16string(item.text), item.enabled, item.checkMark});
  }
  return entries;
}

}  // namespace kit
