// The start-up reference: a plain window of Sandalby's size, style and place (centred,
// button-face background) with nothing in it, so the bench can time what Wine alone costs.
// Options give the references for Wine's own share of other figures:
//   play FILE   plays the sound once the way the knock does (the memory of the sound stack);
//   timer MS    runs a timer with an empty handler (the idle cost of a timer that ticks).
// Nothing beyond user32 and gdi32 is linked, so the plain start-up loads no more than that;
// it carries Sandalby's manifest (common controls 6.0), so both start the same way.
#include <windows.h>

#include <string>

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 264;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = windowProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = L"SandalbyBareWindow";
  if (!RegisterClassExW(&cls)) return 1;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  HWND window = CreateWindowExW(0, cls.lpszClassName, L"", kStyle, left, top, kWidth, kHeight,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  if (commandLine) applyOption(window, commandLine);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
