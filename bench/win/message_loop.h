// The bench programs' one loop: the thread's window messages, and a sound device's event
// (when there is one) served as it comes. Returns the code of WM_QUIT.
#pragma once

#include <windows.h>

template <typename OnEvent>
int runMessageLoop(HANDLE event, OnEvent onEvent) {
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(event ? 1 : 0, &event, FALSE, INFINITE,
                                                  QS_ALLINPUT);
    if (event && woken == WAIT_OBJECT_0) {
      onEvent();
      continue;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}
