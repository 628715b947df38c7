// Sandalby as shipped, told once it shows that its window now has another DPI, the way
// Windows tells it when the window goes to a monitor of another scale.
// Usage: dpi_change <dpi>
#include <windows.h>

#include <cwchar>

#include "dpi_told.h"
#include "merit_program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  const UINT dpi = static_cast<UINT>(std::wcstoul(commandLine, nullptr, 10));
  merit::win32::MeritProgram program(instance);
  if (auto code = program.exitCode()) return *code;
  program.show(show);
  if (dpi == 0) return 2;
  tellWindowItsDpi(program.window(), dpi);
  return program.runUntilClosed();
}
