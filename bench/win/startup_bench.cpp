// Where Sandalby's start-up goes, one step at a time, in a fresh process: the time before
// main (Wine's loader), loading the engine, the screen's size (under Wine the first
// question about the screen starts the display driver), starting the work begun ahead on
// the engine's work-ahead thread (both pictures decoded and fitted, the labels' font warmed
// up), the host window (the work ahead runs meanwhile), the controls (collecting that
// work), the first frame (with the first text in the CJK font) and a later full repaint.
// It does what MeritProgram does, in the same order. Two other runs time parts alone, each
// in a fresh process: "pictures" (decode and scale of each picture with the engine's code)
// and "text" (the first text in the labels' font). Prints one line of JSON of milliseconds.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "bench_clock.h"
#include "fitted_png.h"
#include "form_layout.h"
#include "form_preparation.h"
#include "kit.h"
#include "knock_sound.h"
#include "merit_widget.h"
#include "merit_window.h"
#include "module_path.h"
#include "program_directory.h"
#include "quiet_window_events.h"
#include "resource_ids.h"
#include "win32_form.h"
#include "window_dpi.h"

namespace {

double decodeAndScale(HINSTANCE instance, int resource, exui::Rect box) {
  const double start = nowMs();
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10));
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  if (!loaded) return -1;
  const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
  const auto fitted = exui::decodeFitted(data, SizeofResource(instance, found), box.size());
  return !fitted || fitted->scaled.empty() ? -1 : nowMs() - start;
}

// The engine's first text, done here first: a font like the labels' and one line drawn
// antialiased into a DIB. Run alone (argument "text") so the font is cold.
double firstText() {
  const double start = nowMs();
  HDC screen = GetDC(nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(merit::layout::kLabelFont.size, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  const std::u16string face(merit::layout::kLabelFont.face);
  face.copy(reinterpret_cast<char16_t*>(lf.lfFaceName), LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, 96, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldFont = SelectObject(dc, font), oldBitmap = SelectObject(dc, bitmap);
  const std::u16string text(merit::layout::kPlusOneText);
  TextOutW(dc, 1, 0, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()));
  GdiFlush();
  SelectObject(dc, oldBitmap);
  SelectObject(dc, oldFont);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteObject(font);
  return nowMs() - start;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"text") {
    std::printf("{\"firstText\":%.3f}\n", firstText());
    return 0;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (mode == L"pictures") {
    const double fish = decodeAndScale(instance, IDR_WOODEN_FISH_PNG, {0, 0, 104, 96});
    const double stick = decodeAndScale(instance, IDR_STICK_PNG, {0, 0, 200, 200});
    std::printf("{\"fishPicture\":%.3f,\"stickPicture\":%.3f}\n", fish, stick);
    return 0;
  }

  std::string json = "{";
  double t = nowMs();
  const auto step = [&](const char* name) {
    const double now = nowMs();
    char buf[96];
    std::snprintf(buf, sizeof buf, ",\"%s\":%.3f", name, now - t);
    json += buf;
    t = nowMs();
  };
  {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\"beforeMain\":%.3f", sinceProcessCreationMs());
    json += buf;
  }

  using namespace merit;
  win32::QuietWindowEvents noEvents;  // only start-up is timed: messages go to nothing
  const std::u16string directory = programDirectory(win32::modulePath());
  kit::Kit kit(kit::loadEngine(directory));
  step("engineLoad");
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  step("screen");
  win32::FormPreparation prepared(instance, kit, static_cast<int32_t>(winapi::expectedWindowDpi()));
  step("prepare");
  win32::MeritWindow window(instance, layout::centredLeft(screenWidth),
                            layout::centredTop(screenHeight), layout::kWindowWidth,
                            layout::kWindowHeight, noEvents);
  step("window");
  kit.setDpi(static_cast<int32_t>(winapi::windowDpi(window.handle())));
  const std::unique_ptr<sound::KnockSound> knockSound = sound::makeKnockSound();
  win32::Win32Form form(instance, window.handle(), kit, directory, *knockSound);
  MeritWidget widget(form);
  form.createControls(&prepared);
  widget.bindFishEvents(kit.events(), form.handleOf(ControlName::Fish));
  step("controls");
  ShowWindow(window.handle(), SW_SHOWNORMAL);
  UpdateWindow(window.handle());
  step("firstFrame");
  RedrawWindow(window.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  step("laterFrame");
  std::printf("%s}\n", json.c_str());
  std::fflush(stdout);
  return kit.hasEngine() ? 0 : 1;
}
