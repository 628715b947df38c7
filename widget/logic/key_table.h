// Which keys act on the window: Space and Enter knock, Shift+F10 and the Menu key open the
// popup. Each press counts once; the keyboard's auto-repeat of a held key does nothing.
#pragma once

#include <cstdint>

namespace merit {

// Virtual-key codes of the keys that act (the system's numbering).
namespace keys {
inline constexpr uint32_t kEnter = 0x0D;
inline constexpr uint32_t kSpace = 0x20;
inline constexpr uint32_t kMenu = 0x5D;  // the Menu (Apps) key
inline constexpr uint32_t kF10 = 0x79;
}  // namespace keys

enum class KeyAction { None, Knock, OpenMenu };

struct KeyStroke {
  uint32_t virtualKey = 0;
  bool repeat = false;  // the key was already down: auto-repeat
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool windows = false;
};

KeyAction keyAction(const KeyStroke& stroke);

}  // namespace merit
