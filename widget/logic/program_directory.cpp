/*
 * Cuts a program path at its last backslash and gives a bare drive its root back:
 * "C:\Sandalby.exe" becomes "C:", then "C:\".
 */
#include "program_directory.h"

namespace merit {

std::u16string programDirectory(std::u16string_view modulePath) {
  const auto slash = modulePath.rfind(u'\\');
  if (slash == std::u16string_view::npos) return {};
  return std::u16string(modulePath.substr(0, slash));
}

std::u16string currentDirectoryFor(std::u16string_view programDir) {
  std::u16string directory(programDir);
  if (directory.size() == 2 && directory[1] == u':') directory += u'\\';
  return directory;
}

}  // namespace merit
