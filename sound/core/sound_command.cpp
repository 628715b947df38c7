/*
 * Builds the command text that opens a sound file under an alias.
 */
#include "sound_command.h"

namespace sound {

std::u16string mciOpenCommand(std::u16string_view path, std::u16string_view alias) {
  std::u16string open = u"open \"";
  open += path;
  open += u"\" alias ";
  open += alias;
  return open;
}

}  // namespace sound
