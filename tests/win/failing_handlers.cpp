// Sandalby's window, controls and message loop with handlers that throw: the fish's click
// (called back from the engine, which has a runtime of its own), a key and the first timer
// tick (from the window procedure, inside the system's dispatch). Each throw is noted in
// the log file before it is thrown; the program must go on after every one, and end with
// Escape and exit code 0 as usual.
// Usage: failing_handlers <log file>
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "exui_abi.h"
#include "form_layout.h"
#include "kit.h"
#include "merit_window.h"
#include "module_path.h"
#include "program_directory.h"
#include "quiet_window_events.h"
#include "knock_sound.h"
#include "win32_form.h"

namespace {

FILE* logFile = nullptr;

[[noreturn]] void noteAndThrow(const char* what) {
  std::fprintf(logFile, "%s\n", what);
  std::fflush(logFile);
  throw std::runtime_error(what);
}

struct SilentSound final : sound::KnockSound {
  void load(std::u16string_view) override {}
  void play(std::u16string_view) override {}
  bool stop(uint32_t) override { return true; }
};

struct ThrowingEvents final : merit::win32::QuietWindowEvents {
  bool ticked = false;
  void timer(UINT_PTR) override {
    if (ticked) return;
    ticked = true;
    noteAndThrow("timer");
  }
  bool key(UINT message, WPARAM key, LPARAM) override {
    if (message == WM_KEYDOWN && key == VK_SPACE) noteAndThrow("key");
    return false;
  }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  logFile = _wfopen(commandLine, L"w");
  if (!logFile) return 2;
  using namespace merit;
  const std::u16string directory = programDirectory(win32::modulePath());
  kit::Kit kit(kit::loadEngine(directory));
  ThrowingEvents events;
  win32::MeritWindow window(instance, layout::centredLeft(GetSystemMetrics(SM_CXSCREEN)),
                            layout::centredTop(GetSystemMetrics(SM_CYSCREEN)),
                            layout::kWindowWidth, layout::kWindowHeight, events);
  SilentSound silent;
  win32::Win32Form form(instance, window.handle(), kit, directory, silent);
  if (!form.createControls()) return 1;
  int clicks = 0;
  kit.events().bind(form.handleOf(ControlName::Fish), kit::EventDispatch::CodeBase::Control,
                    EXUI_EVENT_CLICK, [&](int32_t, int32_t, int32_t, int32_t) {
                      ++clicks;
                      noteAndThrow(("click " + std::to_string(clicks)).c_str());
                    });
  ShowWindow(window.handle(), show);
  UpdateWindow(window.handle());
  const int code = win32::MeritWindow::runMessageLoop();
  std::fprintf(logFile, "ended\n");
  std::fclose(logFile);
  return code;
}
