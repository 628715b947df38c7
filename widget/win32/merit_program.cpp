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
  widget_->created();
}

void MeritProgram::show(int how) {
  ShowWindow(window_->handle(), how);
  UpdateWindow(window_->handle());
  // With the first frame shown, the sound is decoded off this thread: start-up does not wait.
  if (form_) form_->loadKnockSound(form_->programDirectory() + std::u16string(kKnockSoundFile));
}

void MeritProgram::onTimer(UINT_PTR id) {
  if (form_ && widget_) form_->onTimer(id, [this](TimerName t) { widget_->timerTick(t); });
}

}  // namespace merit::win32
