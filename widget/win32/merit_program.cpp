#include "merit_program.h"

#include <string>

#include "engine_api.h"
#include "form_layout.h"
#include "form_preparation.h"
#include "knock_sound.h"
#include "module_path.h"
#include "program_directory.h"
#include "system_library.h"
#include "wide_text.h"
#include "window_dpi.h"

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
  SetCurrentDirectoryW(winapi::wideChars(current));

  kit_ = std::make_unique<kit::Kit>(kit::loadEngine(directory));
  // The engine was the one DLL to look for in the program's places; the sound's DLLs,
  // loaded later, must not be taken from beside the program.
  winapi::keepDllSearchToSystemFolder();
  // The first question about the screen starts Wine's display driver, which goes faster
  // with no busy thread beside it; so it is asked before the work ahead begins.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Decoding and fitting the pictures and warming the labels' font run on the engine's
  // threads from here, while the platform brings the window up; the controls collect them.
  FormPreparation prepared(instance, *kit_, static_cast<int32_t>(winapi::expectedWindowDpi()));

  const SIZE frameAt96 = MeritWindow::frameSize(kit::kLayoutDpi);
  clientArea_ = layout::clientArea({frameAt96.cx, frameAt96.cy});
  // Created at the 96-dpi size, then sized and centred at the DPI it turned out to have.
  window_ = std::make_unique<MeritWindow>(
      instance, layout::centredLeft(screenWidth), layout::centredTop(screenHeight),
      layout::kWindowWidth, layout::kWindowHeight, static_cast<MeritWindow::Events&>(*this));
  if (!*window_) {
    reportFailure(L"无法创建程序的窗口", L"its window could not be created.");
    exitCode_ = 1;
    return;
  }
  const UINT dpi = winapi::windowDpi(window_->handle());
  kit_->setDpi(static_cast<int32_t>(dpi));
  const SIZE outer = sizeForDpi(dpi);
  window_->place(layout::centredLeft(screenWidth, outer.cx),
                 layout::centredTop(screenHeight, outer.cy), outer.cx, outer.cy);
  window_->fitClient(clientForDpi(dpi));
  sound_ = sound::makeKnockSound();
  form_ = std::make_unique<Win32Form>(instance, window_->handle(), *kit_, directory, *sound_);
  widget_ = std::make_unique<MeritWidget>(*form_);
  // Without the engine every kind of control has shown its warning by now; a control the
  // engine refuses is named in one message. Either way the program ends, never running as
  // a half-window that cannot knock.
  const bool created = form_->createControls(&prepared);
  if (!kit_->hasEngine()) {
    exitCode_ = 1;
    return;
  }
  if (!created) {
    const std::u16string& part = form_->missingControl();
    const std::wstring name = winapi::toWide(part);
    reportFailure(L"ExuiKrnln.dll 无法创建界面部件“" + name + L"”",
                  L"the engine ExuiKrnln.dll could not create the part " + name + L".");
    exitCode_ = 1;
    return;
  }
  widget_->bindFishEvents(kit_->events(), form_->handleOf(ControlName::Fish));
  keys_ = std::make_unique<KeyboardCommands>(window_->handle(), *form_, *widget_);
  accessible_ = std::make_unique<AccessibleWindow>(window_->handle(), *form_, *widget_);
  widget_->created();
}

MeritProgram::~MeritProgram() {
  // The window outlives the objects it hands its messages to.
  if (window_) window_->detach();
}

void MeritProgram::show(int how) {
  ShowWindow(window_->handle(), how);
  UpdateWindow(window_->handle());
  // With the first frame shown, the sound is decoded off this thread: start-up does not wait.
  if (form_) sound_->load(form_->programDirectory() + std::u16string(layout::kKnockSoundFile));
}

int MeritProgram::runUntilClosed() {
  const int code = MeritWindow::runMessageLoop();
  if (!sound_ || sound_->stop(kSoundEndMs)) return code;
  // The thread is stuck in the audio stack (a device that never returns). Neither it nor
  // the libraries' clean-up at a normal exit, which would wait on it, is waited for.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  return code;
}

void MeritProgram::timer(UINT_PTR id) {
  if (!form_ || !widget_) return;
  if (const auto name = form_->timerNamed(id)) widget_->timerTick(*name);
}

bool MeritProgram::key(UINT message, WPARAM key, LPARAM flags) {
  return keys_ && keys_->onKey(message, key, flags);
}

bool MeritProgram::contextMenu(LPARAM position) {
  return keys_ && keys_->onContextMenu(position);
}

std::optional<LRESULT> MeritProgram::accessibleObject(WPARAM wParam, LPARAM lParam) {
  if (!accessible_) return std::nullopt;
  return accessible_->answer(wParam, lParam);
}

SIZE MeritProgram::clientForDpi(UINT dpi) const {
  const layout::Extent client =
      layout::scaledClientArea(kit::DeviceScale(static_cast<int32_t>(dpi)), clientArea_);
  return {client.width, client.height};
}

SIZE MeritProgram::sizeForDpi(UINT dpi) {
  const SIZE client = clientForDpi(dpi), frame = MeritWindow::frameSize(dpi);
  return {client.cx + frame.cx, client.cy + frame.cy};
}

void MeritProgram::dpiChanged(UINT dpi) {
  // Where the system left the frame unscaled, the suggested size holds a client area of
  // another size than the controls are laid out for.
  window_->fitClient(clientForDpi(dpi));
  kit_->setDpi(static_cast<int32_t>(dpi));
  InvalidateRect(window_->handle(), nullptr, FALSE);
}

void MeritProgram::focused() {
  // The keys act on the fish: a screen reader hears of it as the focused part.
  if (accessible_) accessible_->focusMoved();
}

void MeritProgram::destroyed() {
  // A screen reader may hold the objects past the window: they answer as disconnected.
  accessible_.reset();
}

}  // namespace merit::win32
