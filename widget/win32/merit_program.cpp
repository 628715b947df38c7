#include "merit_program.h"

#include <string>

#include "engine_api.h"
#include "form_layout.h"
#include "module_path.h"
#include "program_directory.h"

namespace merit::win32 {
namespace {

// One message naming the part the program cannot run without, before it ends with code 1.
void reportFailure(const std::wstring& chinese, const std::wstring& english) {
  const std::wstring text = chinese + L"，程序无法运行。\n" + L"Sandalby cannot run: " + english;
  MessageBoxW(nullptr, text.c_str(), L"Sandalby", MB_OK | MB_ICONERROR);
}

}  // namespace

MeritProgram::MeritProgram(HINSTANCE instance) {
  const std::u16string directory = programDirectory(modulePath());
  if (directory.empty()) {
    // Every place of the engine and the sound is found from here.
    reportFailure(L"找不到程序所在的文件夹", L"its own folder cannot be found.");
    exitCode_ = 1;
    return;
  }
  const std::u16string current = currentDirectoryFor(directory);
  SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(current.c_str()));

  kit_ = std::make_unique<kit::Kit>(kit::loadEngine(directory));

  const int left = layout::centredLeft(GetSystemMetrics(SM_CXSCREEN));
  const int top = layout::centredTop(GetSystemMetrics(SM_CYSCREEN));
  window_ = std::make_unique<MeritWindow>(instance, left, top, layout::kWindowWidth,
                                          layout::kWindowHeight,
                                          MeritWindow::Handlers{[this](UINT_PTR id) { onTimer(id); }});
  if (!*window_) {
    reportFailure(L"无法创建程序的窗口", L"its window could not be created.");
    exitCode_ = 1;
    return;
  }
  form_ = std::make_unique<Win32Form>(instance, window_->handle(), *kit_, directory);
  widget_ = std::make_unique<MeritWidget>(*form_);
  // Without the engine every kind of control has shown its warning by now; a control the
  // engine refuses is named in one message. Either way the program ends, never running as
  // a half-window that cannot knock.
  const bool created = form_->createControls();
  if (!kit_->hasEngine()) {
    exitCode_ = 1;
    return;
  }
  if (!created) {
    const std::u16string& part = form_->missingControl();
    const std::wstring name(part.begin(), part.end());
    reportFailure(L"ExuiKrnln.dll 无法创建界面部件“" + name + L"”",
                  L"the engine ExuiKrnln.dll could not create the part " + name + L".");
    exitCode_ = 1;
    return;
  }
  widget_->bindFishEvents(kit_->events(), form_->handleOf(ControlName::Fish));
  widget_->created();
}

void MeritProgram::show(int how) {
  ShowWindow(window_->handle(), how);
  UpdateWindow(window_->handle());
}

void MeritProgram::onTimer(UINT_PTR id) {
  if (form_ && widget_) form_->onTimer(id, [this](TimerName t) { widget_->timerTick(t); });
}

}  // namespace merit::win32
