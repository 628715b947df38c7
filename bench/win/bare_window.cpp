// The start-up reference: a plain window of Sandalby's size, style and place (centred,
// button-face background) with nothing in it, so the bench can time what Wine alone costs.
// Options give the references for Wine's own share of other figures:
//   text        draws the counter's "今日功德：" in the labels' face at 14 pt in its first
//               paint, the whole frame at once from a back buffer as the engine does: the
//               platform's work of any program that shows the counter (the fair start-up
//               reference);
//   steps       the same, then prints how long its start-up steps took (JSON, milliseconds:
//               before main, the screen's size (which starts Wine's display driver), the
//               window, the first frame) and ends;
//   owned-steps the same steps with the window made as Sandalby's is, owned by a hidden tool
//               window (so that it has no taskbar button) and with the program's icons in
//               its class: what the platform charges for that window;
//   play FILE   plays the sound once the way the knock does (the memory of the sound stack);
//   timer MS    runs a timer with an empty handler (the idle cost of a timer that ticks).
// Nothing beyond user32 and gdi32 is linked, so the plain start-up loads no more than that;
// it carries Sandalby's manifest (common controls 6.0), so both start the same way.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench_clock.h"
#include "resource_ids.h"

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 264;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // as Sandalby's

bool drawsText = false;

// The counter's box and text, its face and size, as Sandalby's form has them.
constexpr RECT kCounterBox{112, 168, 112 + 192, 168 + 24};
constexpr wchar_t kCounterText[] = L"今日功德：";
constexpr wchar_t kLabelFace[] = L"微软雅黑";
constexpr int kLabelPoints = 14;

void paintWithText(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HDC buffer = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
  FillRect(buffer, &client, GetSysColorBrush(COLOR_BTNFACE));
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(kLabelPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(lf.lfFaceName, kLabelFace, LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(buffer, font);
  SetBkMode(buffer, TRANSPARENT);
  SetTextColor(buffer, RGB(0, 0, 0));
  RECT box = kCounterBox;
  DrawTextW(buffer, kCounterText, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, oldFont);
  SelectObject(buffer, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (drawsText && message == WM_ERASEBKGND) return 1;  // the back buffer covers it all
  if (drawsText && message == WM_PAINT) {
    paintWithText(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_TIMER) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

using MciSend = DWORD(WINAPI*)(const wchar_t*, wchar_t*, UINT, HWND);

void play(const std::wstring& file) {
  HMODULE winmm = LoadLibraryW(L"winmm.dll");
  auto send = winmm ? reinterpret_cast<MciSend>(
                          reinterpret_cast<void*>(GetProcAddress(winmm, "mciSendStringW")))
                    : nullptr;
  if (!send) return;
  send((L"open \"" + file + L"\" alias knock").c_str(), nullptr, 0, nullptr);
  send(L"play knock from 0", nullptr, 0, nullptr);
}

// The command line is one option and its value: "play FILE" or "timer MS".
void applyOption(HWND window, const std::wstring& commandLine) {
  const size_t space = commandLine.find(L' ');
  if (space == std::wstring::npos) return;
  const std::wstring option = commandLine.substr(0, space), value = commandLine.substr(space + 1);
  if (option == L"play") play(value);
  if (option == L"timer") SetTimer(window, 1, static_cast<UINT>(_wtoi(value.c_str())), nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  const double beforeMain = sinceProcessCreationMs(), started = nowMs();
  const std::wstring option = commandLine ? commandLine : L"";
  const bool owned = option == L"owned-steps";
  const bool steps = owned || option == L"steps";
  drawsText = steps || option == L"text";
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  const double screen = nowMs();
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = windowProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = L"SandalbyBareWindow";
  HWND owner = nullptr;
  if (owned) {
    const auto icon = [instance](int size) {
      return static_cast<HICON>(
          LoadImageW(instance, MAKEINTRESOURCEW(IDI_SANDALBY), IMAGE_ICON, size, size, 0));
    };
    cls.hIcon = icon(32);
    cls.hIconSm = icon(16);
    WNDCLASSEXW ownerClass{};
    ownerClass.cbSize = sizeof ownerClass;
    ownerClass.lpfnWndProc = DefWindowProcW;
    ownerClass.hInstance = instance;
    ownerClass.lpszClassName = L"SandalbyBareOwner";
    if (!RegisterClassExW(&ownerClass)) return 1;
    owner = CreateWindowExW(WS_EX_TOOLWINDOW, ownerClass.lpszClassName, L"", WS_POPUP, 0, 0, 0,
                            0, nullptr, nullptr, instance, nullptr);
    if (!owner) return 1;
  }
  if (!RegisterClassExW(&cls)) return 1;
  HWND window = CreateWindowExW(0, cls.lpszClassName, L"", kStyle, left, top, kWidth, kHeight,
                                owner, nullptr, instance, nullptr);
  if (!window) return 1;
  const double created = nowMs();
  ShowWindow(window, show);
  UpdateWindow(window);
  if (steps) {
    std::printf("{\"beforeMain\":%.3f,\"screen\":%.3f,\"window\":%.3f,\"firstFrame\":%.3f}\n",
                beforeMain, screen - started, created - screen, nowMs() - created);
    return 0;
  }
  if (commandLine) applyOption(window, commandLine);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
