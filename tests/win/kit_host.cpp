// kit_host: a window of a known client size holding kit controls made from the command
// line, drawn by ExuiKrnln.dll loaded through the kit exactly as the program loads it.
// The Wine tests read its log (stdout) and look at its pixels.
//   kit_host ITEM...          the scene (see kit_host_scene.h)
//   kit_host dialogs TITLE    the child texts of the dialogs titled TITLE, as JSON
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_api.h"
#include "kit.h"
#include "kit_host_dialog.h"
#include "kit_host_output.h"
#include "kit_host_scene.h"
#include "module_path.h"
#include "program_directory.h"

namespace {

constexpr wchar_t kClassName[] = L"KitHostWindow";
constexpr UINT_PTR kUpdateTimer = 1;  // the program brings the drawing up to date every 5 ms
constexpr UINT kUpdatePeriodMs = 5;
constexpr UINT_PTR kFirstStepTimer = 100;

struct Host {
  HWND window = nullptr;
  kit::Kit* kit = nullptr;
  kit_host::HostScene* scene = nullptr;
  const std::vector<kit_host::StepPlan>* steps = nullptr;
};
Host host;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kUpdateTimer) {
        host.kit->updateCache();
      } else if (host.steps && wParam >= kFirstStepTimer &&
                 wParam < kFirstStepTimer + host.steps->size()) {
        KillTimer(window, wParam);
        const kit_host::StepPlan& step = (*host.steps)[wParam - kFirstStepTimer];
        if (step.property == L"repaint") {  // the whole client area painted anew, at once
          RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
          kit_host::printLine(L"step repainted");
        } else {
          host.scene->apply(step);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // The window's own handling, after the engine's: it must go on when a handler has
      // destroyed the last control during the engine's, and come with this window even
      // when a handler has destroyed the window itself.
      kit_host::printLine(std::wstring(message == WM_LBUTTONDOWN ? L"host left down"
                                                                 : L"host left up") +
                          (window == host.window ? L"" : L" to another window"));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND createHostWindow(HINSTANCE instance, int32_t clientWidth, int32_t clientHeight) {
  WNDCLASSW cls{};
  cls.style = CS_DBLCLKS;  // a fast second press comes as a double-click message
  cls.lpfnWndProc = windowProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  cls.lpszClassName = kClassName;
  if (!RegisterClassW(&cls)) return nullptr;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  return CreateWindowExW(0, kClassName, L"kit_host", style, 40, 40, frame.right - frame.left,
                         frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
}

int runScene(const std::vector<std::wstring>& args) {
  std::wstring error;
  const auto plan = kit_host::parseScene(args, error);
  if (!plan) {
    std::fprintf(stderr, "kit_host: %s\n", kit_host::utf8(error).c_str());
    return 2;
  }
  // A library the process has loaded before the engine, as another program's code might.
  wchar_t first[MAX_PATH];
  if (GetEnvironmentVariableW(L"KIT_HOST_LOAD_FIRST", first, MAX_PATH) && !LoadLibraryW(first)) {
    kit_host::printLine(L"cannot load " + std::wstring(first));
    return 1;
  }
  kit::Kit kit(kit::loadEngine(merit::programDirectory(merit::win32::modulePath())));
  if (!kit.hasEngine()) {
    kit_host::printLine(L"no engine");
    return 1;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND window = createHostWindow(instance, plan->clientWidth, plan->clientHeight);
  if (!window) return 1;

  kit_host::HostScene scene(kit, window);
  scene.create(plan->controls);
  scene.bindHandlers(plan->handlers);
  host = {window, &kit, &scene, &plan->steps};
  SetTimer(window, kUpdateTimer, kUpdatePeriodMs, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  RECT client{};
  GetClientRect(window, &client);
  kit_host::printLine(L"ready " + std::to_wstring(client.right) + L" " +
                      std::to_wstring(client.bottom));
  for (size_t i = 0; i < plan->steps.size(); ++i)
    SetTimer(window, kFirstStepTimer + i, plan->steps[i].delayMs, nullptr);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  host = {};
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == L"dialogs")
    return kit_host::describeDialogs(args.size() > 1 ? args[1] : L"");
  return runScene(args);
}
