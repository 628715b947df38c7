// Sandalby: start-up, the message loop, and the end of the program.
#include <windows.h>

#include "merit_program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  merit::win32::MeritProgram program(instance);
  if (auto code = program.exitCode()) return *code;
  program.show(show);
  return program.runUntilClosed();
}
