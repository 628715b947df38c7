#include "key_table.h"

namespace merit {

KeyAction keyAction(const KeyStroke& k) {
  if (k.repeat || k.control || k.alt || k.windows) return KeyAction::None;
  switch (k.virtualKey) {
    case keys::kSpace:
    case keys::kEnter:
      return k.shift ? KeyAction::None : KeyAction::Knock;
    case keys::kMenu:
      return KeyAction::OpenMenu;  // with or without Shift, as elsewhere in the system
    case keys::kF10:
      return k.shift ? KeyAction::OpenMenu : KeyAction::None;
    default:
      return KeyAction::None;
  }
}

}  // namespace merit
