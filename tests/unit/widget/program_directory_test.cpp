/*
 * Checks, from tables of UTF-16 paths, how a program's directory is cut from its module path and
 * how that becomes a current directory.
 */
#include "program_directory.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_form.h"

namespace merit {
namespace {

using testing::utf8;

// A path with no backslash gives an empty directory.
TEST(ProgramDirectory, IsEverythingBeforeTheLastBackslash) {
  const struct {
    std::u16string_view modulePath;
    const char* directory;
  } cases[] = {
      {u"C:\\Sandalby.exe", "C:"},
      {u"C:\\Program Files\\Sandalby\\Sandalby.exe", R"(C:\Program Files\Sandalby)"},
      {u"\\\\server\\share\\Sandalby.exe", R"(\\server\share)"},
      {u"D:\\功德\\木鱼程序.exe", R"(D:\功德)"},
      // U+4E5C and U+5C00 each hold a 0x5C byte; only a whole backslash counts.
      {u"D:\\乜\\尀.exe", R"(D:\乜)"},
      {u"D:\\尀乜", "D:"},
      {u"Sandalby.exe", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8(programDirectory(c.modulePath)), c.directory) << utf8(c.modulePath);
}

// On Windows a bare "C:" means the current directory of that drive, not its root, so "C:" must
// become "C:\". The other paths, the empty one included, come back unchanged.
TEST(CurrentDirectoryFor, GivesABareDriveItsBackslash) {
  const struct {
    std::u16string_view programDir;
    const char* current;
  } cases[] = {{u"C:", R"(C:\)"},
               {u"D:\\功德", R"(D:\功德)"},
               {u"\\\\server\\share", R"(\\server\share)"},
               {u"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(utf8(currentDirectoryFor(c.programDir)), c.current) << c.current;
}

}  // namespace
}  // namespace merit
