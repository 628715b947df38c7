#include "merit_program.h"

#include "engine_api.h"
#include "form_layout.h"
#include "module_path.h"
#include "program_directory.h"

namespace merit::win32 {

MeritProgram::MeritProgram(HINSTANCE instance) {
  const std::u16string directory = programDirectory(modulePath());
  const std::u16string current = currentDirectoryFor(directory);
  SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(current.c_str()));

  kit_ = std::make_unique<kit::Kit>(kit::loadEngine(directory));

  const int left = layout::centredLeft(GetSystemMetrics(SM_CXSCREEN));
  const int top = layout::centredTop(GetSystemMetrics(SM_CYSCREEN));
  window_ = std::make_unique<MeritWindow>(instance, left, top, layout::kWindowWidth,
                                          layout::kWindowHeight,
                                          MeritWindow::Handlers{[this](UINT_PTR id) { onTimer(id); }});
  if (!*window_) {
    exitCode_ = 1;
    return;
  }
  form_ = std::make_unique<Win32Form>(instance, window_->handle(), *kit_, directory);
  widget_ = std::make_unique<MeritWidget>(*form_);
  // A control the engine refuses is left out and the rest works; without the engine every
  // kind of control has shown its warning by now and the program ends.
  form_->createControls();
  if (!kit_->hasEngine()) {
    exitCode_ = 1;
    return;
  }
  widget_->bindFishEvents(kit_->events(), form_->handleOf(ControlName::Fish));
  bindKeysAndScreenReaders();
  widget_->created();
}

MeritProgram::~MeritProgram() {
  // The window outlives these; it must stop calling into them first.
  if (window_ && *window_) {
    window_->handlers().key = nullptr;
    window_->handlers().contextMenu = nullptr;
    window_->handlers().accessibleObject = nullptr;
  }
}

void MeritProgram::bindKeysAndScreenReaders() {
  const HWND window = window_->handle();
  keys_ = std::make_unique<KeyboardCommands>(window, *form_, *widget_);
  accessible_ = std::make_unique<AccessibleWindow>(window, *form_, *widget_);
  MeritWindow::Handlers& h = window_->handlers();
  h.key = [this](UINT message, WPARAM key, LPARAM flags) {
    return keys_->onKey(message, key, flags);
  };
  h.contextMenu = [this](LPARAM position) { return keys_->onContextMenu(position); };
  h.accessibleObject = [this](WPARAM wParam, LPARAM lParam) {
    return accessible_->answer(wParam, lParam);
  };
}

void MeritProgram::show(int how) {
  ShowWindow(window_->handle(), how);
  UpdateWindow(window_->handle());
}

void MeritProgram::onTimer(UINT_PTR id) {
  if (form_ && widget_) form_->onTimer(id, [this](TimerName t) { widget_->timerTick(t); });
}

}  // namespace merit::win32
