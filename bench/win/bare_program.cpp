// The memory reference: a bare program doing the platform's work that Sandalby does, on
// one thread, with nothing kept that it does not need. Its window is Sandalby's, laid out
// at the window's DPI (the same manifest: per-monitor aware); the fish and the stick are
// decoded and fitted into their boxes by the engine's own decoder at that DPI, the stick
// turned as it rests, and kept as two bitmaps of what they draw; the counter is drawn in
// the labels' face at 14 pt, everything straight onto the window. A left click anywhere in
// the client area is a knock: the counter counts, and the knock's sound, decoded through
// ACM at the first knock and kept, is played on waveOut, which is closed once it has
// played. What Sandalby keeps beyond this is its own cost.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device_scale.h"
#include "fitted_png.h"
#include "form_layout.h"
#include "message_loop.h"
#include "resource_ids.h"
#include "rotate.h"
#include "system_decoder.h"
#include "whole_sound.h"
#include "win32_handle.h"
#include "window_dpi.h"

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // as Sandalby's
constexpr kit::LayoutRect kFishBox{153, 85, 104, 96};
constexpr kit::LayoutRect kStickBox{16, 24, 200, 200};
constexpr kit::LayoutRect kCounterBox{112, 168, 192, 24};
constexpr int kStickAngle = -50;  // where it rests after each swing
constexpr int kLabelPoints = 14;

// A premultiplied picture as a 32-bit DIB, drawn with per-pixel alpha at its place.
struct Bitmap {
  winapi::UniqueBitmap bitmap;
  RECT place{};
};

Bitmap toBitmap(const exui::Image& image, exui::Rect place) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  Bitmap out;
  out.bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!out.bitmap || !bits) return {};
  CopyMemory(bits, image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
  out.place = {place.left, place.top, place.right, place.bottom};
  return out;
}

std::optional<exui::FittedPicture> fitted(HINSTANCE instance, int id, exui::Size box) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  return exui::decodeFitted(static_cast<const uint8_t*>(bytes), SizeofResource(instance, found),
                            box);
}

exui::Rect deviceRect(const kit::DeviceScale& scale, kit::LayoutRect box) {
  const kit::DeviceRect r = scale.toDevice(box);
  return {r.left, r.top, r.left + r.width, r.top + r.height};
}

// The fish as fitted; the stick turned to its resting angle, only the part it draws.
struct Pictures {
  Bitmap fish, stick;
};

Pictures makePictures(HINSTANCE instance, const kit::DeviceScale& scale) {
  Pictures out;
  const exui::Rect fishBox = deviceRect(scale, kFishBox);
  if (auto fish = fitted(instance, IDR_WOODEN_FISH_PNG, fishBox.size())) {
    out.fish = toBitmap(fish->scaled, fish->place.translated(fishBox.left, fishBox.top));
  }
  const exui::Rect stickBox = deviceRect(scale, kStickBox);
  if (auto stick = fitted(instance, IDR_STICK_PNG, stickBox.size())) {
    const exui::Rect place = stick->place.translated(stickBox.left, stickBox.top);
    const double cx = place.left + place.width() / 2.0, cy = place.top + place.height() / 2.0;
    const exui::Rect drawn =
        exui::turnedBounds(stick->scaled.size(), stick->ink, cx, cy, kStickAngle)
            .intersected(stickBox);
    exui::Image turned(drawn.width(), drawn.height());
    exui::drawRotated(turned, turned.rect(), stick->scaled, stick->ink, cx - drawn.left,
                      cy - drawn.top, kStickAngle, 255);
    out.stick = toBitmap(turned, drawn);
  }
  return out;
}

// The knock's sound, decoded at the first knock and kept; the device open while it plays.
class Knock {
 public:
  HANDLE event() const { return event_.get(); }

  void play() {
    if (!sound_) {
      sound::win32::SystemDecoder decoder;
      sound_ = bench::decodeWhole(decoder, soundPath());
      if (!sound_) return;
    }
    if (device_) {
      waveOutReset(device_);
      waveOutUnprepareHeader(device_, &header_, sizeof header_);
    } else if (!open()) {
      return;
    }
    header_ = {};
    header_.lpData = reinterpret_cast<char*>(sound_->samples.data());
    header_.dwBufferLength = static_cast<DWORD>(sound_->samples.size() * sizeof(int16_t));
    waveOutPrepareHeader(device_, &header_, sizeof header_);
    waveOutWrite(device_, &header_, sizeof header_);
  }

  // The device's event: closed once the sound has played.
  void serviceEvent() {
    if (!device_ || !(header_.dwFlags & WHDR_DONE)) return;
    waveOutUnprepareHeader(device_, &header_, sizeof header_);
    waveOutClose(device_);
    device_ = nullptr;
  }

 private:
  static std::u16string soundPath() {
    wchar_t directory[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, directory);
    const std::wstring file = std::wstring(directory) + L"\\木鱼.mp3";
    return {file.begin(), file.end()};
  }

  bool open() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = sound_->channels;
    format.nSamplesPerSec = sound_->sampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event_.get()),
                       0, CALLBACK_EVENT) == MMSYSERR_NOERROR;
  }

  winapi::UniqueKernelHandle event_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::optional<bench::PcmSound> sound_;
  HWAVEOUT device_ = nullptr;
  WAVEHDR header_{};
};

Pictures pictures;
kit::DeviceScale scale;
int knocks = 0;
std::unique_ptr<Knock> knock;

void drawBitmap(HDC target, HDC source, const Bitmap& b) {
  if (!b.bitmap) return;
  const winapi::SelectedObject selected(source, b.bitmap.get());
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  GdiAlphaBlend(target, b.place.left, b.place.top, b.place.right - b.place.left,
                b.place.bottom - b.place.top, source, 0, 0, b.place.right - b.place.left,
                b.place.bottom - b.place.top, blend);
}

// Straight onto the window: a back buffer would only hide flicker, and costs memory.
void paint(HWND window) {
  winapi::PaintDc dc(window);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc.get(), &client, GetSysColorBrush(COLOR_BTNFACE));
  const winapi::UniqueMemoryDc source(CreateCompatibleDC(dc.get()));
  drawBitmap(dc.get(), source.get(), pictures.fish);
  drawBitmap(dc.get(), source.get(), pictures.stick);
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(kLabelPoints, scale.dpi(), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(lf.lfFaceName, L"微软雅黑", LF_FACESIZE);
  const winapi::UniqueFont font(CreateFontIndirectW(&lf));
  const winapi::SelectedObject selectedFont(dc.get(), font.get());
  SetBkMode(dc.get(), TRANSPARENT);
  SetTextColor(dc.get(), RGB(0, 0, 0));
  // As Sandalby's: the n-th knock shows n.
  const std::wstring text = knocks ? L"今日功德：" + std::to_wstring(knocks) : L"今日功德：";
  const exui::Rect counter = deviceRect(scale, kCounterBox);
  RECT box{counter.left, counter.top, counter.right, counter.bottom};
  DrawTextW(dc.get(), text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint fills it
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_LBUTTONDOWN:
      knock->play();
      ++knocks;
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The program's client area at the window's DPI, and the frame around it at that DPI.
SIZE windowSize(UINT dpi) {
  const SIZE frameAt96 = winapi::frameSizeForDpi(kStyle, 0, kit::kLayoutDpi);
  const merit::layout::Extent client = merit::layout::scaledClientArea(
      kit::DeviceScale(static_cast<int32_t>(dpi)),
      merit::layout::clientArea({frameAt96.cx, frameAt96.cy}));
  const SIZE frame = winapi::frameSizeForDpi(kStyle, 0, dpi);
  return {client.width + frame.cx, client.height + frame.cy};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = windowProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.lpszClassName = L"SandalbyBareProgram";
  if (!RegisterClassExW(&cls)) return 1;
  const winapi::UniqueWindow window(CreateWindowExW(0, cls.lpszClassName, L"", kStyle, 0, 0,
                                                    merit::layout::kWindowWidth,
                                                    merit::layout::kWindowHeight, nullptr,
                                                    nullptr, instance, nullptr));
  if (!window) return 1;
  const UINT dpi = winapi::windowDpi(window.get());
  scale = kit::DeviceScale(static_cast<int32_t>(dpi));
  const SIZE size = windowSize(dpi);
  SetWindowPos(window.get(), nullptr,
               merit::layout::centredLeft(GetSystemMetrics(SM_CXSCREEN), size.cx),
               merit::layout::centredTop(GetSystemMetrics(SM_CYSCREEN), size.cy), size.cx,
               size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  pictures = makePictures(instance, scale);
  knock = std::make_unique<Knock>();
  ShowWindow(window.get(), show);
  UpdateWindow(window.get());
  return runMessageLoop(knock->event(), [] { knock->serviceEvent(); });
}
