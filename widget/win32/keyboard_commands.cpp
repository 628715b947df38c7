#include "keyboard_commands.h"

#include "accessible_parts.h"
#include "key_table.h"

namespace merit::win32 {
namespace {

bool down(int virtualKey) { return GetKeyState(virtualKey) < 0; }

constexpr LPARAM kFromKeyboard = -1;

}  // namespace

bool KeyboardCommands::onKey(UINT message, WPARAM key, LPARAM flags) {
  if (message == WM_KEYUP || message == WM_SYSKEYUP) {
    // The system would open the menu again on the Menu key's release, or enter the
    // menu bar's mode on F10's.
    if (key != menuKeyDown_) return false;
    menuKeyDown_ = 0;
    return true;
  }
  const KeyStroke stroke{static_cast<uint32_t>(key),
                         (flags & (LPARAM{1} << 30)) != 0,  // the key was already down
                         down(VK_SHIFT),
                         down(VK_CONTROL),
                         down(VK_MENU),
                         down(VK_LWIN) || down(VK_RWIN)};
  switch (keyAction(stroke)) {
    case KeyAction::Knock:
      widget_.knock();
      return true;
    case KeyAction::OpenMenu:
      menuKeyDown_ = key;
      // One way in for every keyboard opening, the one the system itself would send.
      SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), kFromKeyboard);
      return true;
    case KeyAction::None:
      break;
  }
  // A held menu key's repeats stay away from the system's handling too.
  return stroke.repeat && key == menuKeyDown_;
}

bool KeyboardCommands::onContextMenu(LPARAM position) {
  // A right click has opened the popup already, through the fish's own event.
  if (position != kFromKeyboard) return false;
  // Where the fish is drawn, at the window's DPI.
  const kit::DevicePoint drawn = access::boxOf(form_, access::Part::Fish).centre();
  POINT centre{drawn.x, drawn.y};
  ClientToScreen(window_, &centre);
  widget_.openMenu({centre.x, centre.y});
  return true;
}

}  // namespace merit::win32
