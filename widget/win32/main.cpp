// Sandalby: start-up and end of the program.
#include <windows.h>

#include "engine_api.h"
#include "form_layout.h"
#include "kit.h"
#include "merit_widget.h"
#include "merit_window.h"
#include "module_path.h"
#include "program_directory.h"
#include "win32_form.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace merit;
  const std::u16string directory = programDirectory(win32::modulePath());
  const std::u16string current = currentDirectoryFor(directory);
  SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(current.c_str()));

  kit::Kit kit(kit::loadEngine(directory));

  const int left = layout::centredLeft(GetSystemMetrics(SM_CXSCREEN));
  const int top = layout::centredTop(GetSystemMetrics(SM_CYSCREEN));
  win32::Win32Form* formPtr = nullptr;
  MeritWidget* widgetPtr = nullptr;
  win32::MeritWindow window(instance, left, top, layout::kWindowWidth, layout::kWindowHeight,
                            {[&](UINT_PTR id) {
                              if (formPtr && widgetPtr) {
                                formPtr->onTimer(id, [&](TimerName t) { widgetPtr->timerTick(t); });
                              }
                            }});
  if (!window) return 1;

  win32::Win32Form form(instance, window.handle(), kit, directory);
  MeritWidget widget(form);
  const bool created = form.createControls();
  if (!kit.hasEngine()) return 1;  // the warnings have been shown, one per kind of control
  (void)created;  // a control the engine refused is left out; the rest works
  formPtr = &form;
  widgetPtr = &widget;
  widget.bindFishEvents(kit.events(), form.handleOf(ControlName::Fish));
  widget.created();

  ShowWindow(window.handle(), show);
  UpdateWindow(window.handle());
  return win32::MeritWindow::runMessageLoop();
}
