// Sandalby: start-up and end of the program.
#include <windows.h>

#include "merit_window.h"
#include "module_path.h"
#include "program_directory.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace merit;
  const std::u16string directory = programDirectory(win32::modulePath());
  const std::u16string current = currentDirectoryFor(directory);
  SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(current.c_str()));

  constexpr int width = 352, height = 264;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  win32::MeritWindow window(instance, left, top, width, height, {});
  if (!window) return 1;
  ShowWindow(window.handle(), show);
  UpdateWindow(window.handle());
  return win32::MeritWindow::runMessageLoop();
}
