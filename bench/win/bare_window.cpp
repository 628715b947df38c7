// The start-up reference: a plain window of Sandalby's size, style and place (centred,
// button-face background) with nothing in it, so the bench can time what Wine alone costs.
// Options give the references for Wine's own share of other figures:
//   play FILE   plays the sound once the way the knock does (the memory of the sound stack);
//   timer MS    runs a timer with an empty handler (the idle cost of a timer that ticks).
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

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

void applyOptions(HWND window) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring option = argv[i];
    if (option == L"play") {
      const std::wstring open = L"open \"" + std::wstring(argv[i + 1]) + L"\" alias knock";
      mciSendStringW(open.c_str(), nullptr, 0, nullptr);
      mciSendStringW(L"play knock from 0", nullptr, 0, nullptr);
    } else if (option == L"timer") {
      SetTimer(window, 1, static_cast<UINT>(_wtoi(argv[i + 1])), nullptr);
    }
  }
  LocalFree(argv);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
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
  applyOptions(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
