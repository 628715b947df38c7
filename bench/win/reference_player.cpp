// The click-to-sound reference: the knock's sound decoded and trimmed as the program does
// it, played through the same device on each left click of a plain window of the
// program's size and place, with no engine, no drawing and no sound thread: the floor the
// program is measured against. Modes:
//   reference_player [waveout]      waveOut, closed when the sound ends
//   reference_player waveout-open   waveOut kept open after the sound
//   reference_player wasapi         WASAPI shared, event-driven, released when the sound ends
//   reference_player wasapi-open    WASAPI kept (stopped) after the sound
//   reference_player mci            the command-string player the program had before
//                                   (one alias reopened when the file changes, on a thread)
//   reference_player decode FILE [TIMES]   prints the decode time as JSON and ends
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "system_decoder.h"
#include "command_string_player.h"
#include "knock_sound_service.h"
#include "message_loop.h"
#include "system_output_device.h"
#include "sound_thread.h"
#include "system_sound.h"
#include "whole_sound.h"
#include "win32_threads.h"

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 264;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The old player on a thread of its own, as the program drove it.
class CommandStringService final : public sound::SoundService {
 public:
  CommandStringService() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  void load(std::u16string_view) override {}
  void play(std::u16string_view path) override { sound_.play(system_, path); }
  Woken waitForWork() override {
    const HANDLE wake = wake_.get();
    while (MsgWaitForMultipleObjects(1, &wake, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return Woken::Request;
  }
  void pump() override {}
  void abandon() override {}
  void wake() override { SetEvent(wake_.get()); }

 private:
  winapi::UniqueKernelHandle wake_;
  sound::win32::SystemSound system_;
  sound::CommandStringPlayer sound_{u"木鱼"};
};

// The decoded sound written to the device from its start at each click, the rest as the
// device has room; closed when it has ended unless kept open.
class DecodedSound {
 public:
  DecodedSound(bench::PcmSound sound, sound::win32::DeviceKind kind, bool keepOpen)
      : sound_(std::move(sound)), device_(event_.get(), {kind, false, 0, {}}), keepOpen_(keepOpen) {
    device_.open(format());  // ready for the first click, as the program is
  }
  HANDLE event() const { return event_.get(); }
  void restart() {
    if (!device_.open(format())) return;
    device_.cut();
    at_ = 0;
    playing_ = true;
    feed();
  }
  void serviceEvent() {
    if (!playing_) return;
    feed();
    if (at_ < sound_.frames() || device_.playing()) return;
    playing_ = false;
    device_.cut();
    if (!keepOpen_) device_.close();
  }

 private:
  sound::PcmFormat format() const { return {sound_.sampleRate, sound_.channels}; }
  void feed() {
    while (at_ < sound_.frames()) {
      const auto taken = device_.write(sound_.samples.data() + at_ * sound_.channels,
                                       sound_.frames() - at_);
      if (!taken || *taken == 0) return;
      at_ += *taken;
    }
  }

  bench::PcmSound sound_;
  winapi::UniqueKernelHandle event_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  sound::win32::SystemOutputDevice device_;
  bool keepOpen_;
  size_t at_ = 0;
  bool playing_ = false;
};

std::unique_ptr<DecodedSound> device;
std::unique_ptr<sound::SoundThread> commandString;
std::u16string soundPath;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_LBUTTONUP) {
    if (device) device->restart();
    if (commandString) commandString->play(soundPath);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The program's own decoding of the whole file, piece by piece as it plays, without the
// playing: any length, in bounded memory.
int decodeTimes(const std::wstring& file, int times) {
  const std::u16string path(file.begin(), file.end());
  double best = 1e300, total = 0;
  size_t frames = 0;
  std::vector<int16_t> piece;
  for (int i = 0; i < times; ++i) {
    const double start = nowMs();
    sound::OpenedSound opened = sound::win32::SystemDecoder().open(path);
    if (!opened.stream) return 1;
    piece.resize(size_t{8192} * opened.stream->format().channels);
    frames = 0;
    for (size_t n; (n = opened.stream->read(piece.data(), 8192)) || opened.stream->more();) {
      frames += n;
    }
    const double took = nowMs() - start;
    best = std::min(best, took);
    total += took;
  }
  std::printf("{\"bestMs\":%.3f,\"meanMs\":%.3f,\"frames\":%zu}\n", best, total / times, frames);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"waveout";
  if (mode == L"decode" && argc > 2) return decodeTimes(argv[2], argc > 3 ? _wtoi(argv[3]) : 5);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = windowProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = L"SandalbyReferencePlayer";
  if (!RegisterClassExW(&cls)) return 1;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  HWND window = CreateWindowExW(0, cls.lpszClassName, L"", kStyle, left, top, kWidth, kHeight,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  wchar_t directory[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, directory);
  const std::wstring file = std::wstring(directory) + L"\\木鱼.mp3";
  soundPath.assign(file.begin(), file.end());
  if (mode == L"mci") {
    commandString = std::make_unique<sound::SoundThread>(
        std::make_unique<CommandStringService>(),
        std::make_unique<sound::win32::Win32ThreadLauncher>(),
        std::make_unique<sound::win32::SrwRequestLock>());
  } else {
    const bool keepOpen = mode.ends_with(L"-open");
    const sound::win32::DeviceKind kind = mode.starts_with(L"wasapi")
                                              ? sound::win32::DeviceKind::Wasapi
                                              : sound::win32::DeviceKind::WaveOut;
    sound::win32::SystemDecoder decoder;
    if (auto sound = bench::decodeWhole(decoder, soundPath)) {
      device = std::make_unique<DecodedSound>(std::move(*sound), kind, keepOpen);
    }
  }
  return runMessageLoop(device ? device->event() : nullptr, [] { device->serviceEvent(); });
}
