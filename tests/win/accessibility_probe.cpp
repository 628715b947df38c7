// A console program for the Wine tests: what a screen reader finds in the program's
// window through AccessibleObjectFromWindow, printed as one line of JSON.
//   accessibility_probe describe HWND [FX FY CX CY BX BY OX OY]
//       names, roles, states, places, actions, navigation, and what is hit at four client
//       points: on the fish, on the counter, blank, outside (by default their 96-dpi places)
//   accessibility_probe hits HWND X Y [X Y ...]
//       what each client point hit-tests as, in order (a child id, 0, or null outside)
//   accessibility_probe knock HWND      the fish's default action, and the counter's name
//                                       change it announces
//   accessibility_probe focus HWND      the focus events a screen reader's hook hears when
//                                       the window is activated
//   accessibility_probe gone HWND       the fish's name asked of the object held across
//                                       the window's end
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* w, int n) {
  if (n <= 0) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, n, s.data(), size, nullptr, nullptr);
  return s;
}

// A BSTR as a JSON string (freed here), or null when there is none.
std::string json(BSTR b) {
  if (!b) return "null";
  std::string out = "\"";
  for (char c : utf8(b, static_cast<int>(SysStringLen(b)))) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  SysFreeString(b);
  return out + "\"";
}

std::string json(const VARIANT& v) {
  if (v.vt == VT_I4) return std::to_string(v.lVal);
  if (v.vt == VT_EMPTY) return "null";
  return "\"vt" + std::to_string(v.vt) + "\"";
}

VARIANT child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::string name(IAccessible* a, LONG id) {
  BSTR b = nullptr;
  a->get_accName(child(id), &b);
  return json(b);
}

std::string describePart(IAccessible* a, LONG id) {
  BSTR action = nullptr;
  a->get_accDefaultAction(child(id), &action);
  VARIANT role, state;
  VariantInit(&role);
  VariantInit(&state);
  a->get_accRole(child(id), &role);
  a->get_accState(child(id), &state);
  LONG x = 0, y = 0, w = 0, h = 0;
  const HRESULT located = a->accLocation(&x, &y, &w, &h, child(id));
  char place[96];
  std::snprintf(place, sizeof place, "[%ld,%ld,%ld,%ld]", x, y, w, h);
  return "{\"id\":" + std::to_string(id) + ",\"name\":" + name(a, id) +
         ",\"role\":" + json(role) + ",\"state\":" + json(state) +
         ",\"defaultAction\":" + json(action) +
         ",\"location\":" + (SUCCEEDED(located) ? place : "null") + "}";
}

std::string hit(IAccessible* a, LONG x, LONG y) {
  VARIANT v;
  VariantInit(&v);
  a->accHitTest(x, y, &v);
  return json(v);
}

std::string navigate(IAccessible* a, LONG direction, LONG from) {
  VARIANT v;
  VariantInit(&v);
  a->accNavigate(direction, child(from), &v);
  const std::string out = json(v);
  VariantClear(&v);
  return out;
}

struct ClientPoints {
  POINT fish{205, 133}, counter{120, 180}, blank{330, 12}, outside{-40, -40};
};

std::string hitAt(IAccessible* a, HWND window, POINT client) {
  ClientToScreen(window, &client);
  return hit(a, client.x, client.y);
}

int describe(HWND window, IAccessible* a, const ClientPoints& at) {
  LONG count = -1;
  a->get_accChildCount(&count);
  IDispatch* parent = nullptr;
  std::string parentRole = "null";
  if (SUCCEEDED(a->get_accParent(&parent)) && parent) {
    IAccessible* p = nullptr;
    if (SUCCEEDED(parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&p)))) {
      VARIANT role;
      VariantInit(&role);
      p->get_accRole(child(CHILDID_SELF), &role);
      parentRole = json(role);
      p->Release();
    }
    parent->Release();
  }
  IDispatch* fishObject = nullptr;
  const HRESULT fishChild = a->get_accChild(child(1), &fishObject);
  if (fishObject) fishObject->Release();
  std::printf(
      "{\"self\":%s,\"childCount\":%ld,\"parentRole\":%s,\"fishChildHr\":%ld,"
      "\"children\":[%s,%s],\"hit\":{\"fish\":%s,\"counter\":%s,\"blank\":%s,\"outside\":%s},"
      "\"navigate\":{\"first\":%s,\"last\":%s,\"fishNext\":%s,\"counterPrevious\":%s,"
      "\"counterNext\":%s}}\n",
      describePart(a, CHILDID_SELF).c_str(), count, parentRole.c_str(),
      static_cast<long>(fishChild), describePart(a, 1).c_str(), describePart(a, 2).c_str(),
      hitAt(a, window, at.fish).c_str(), hitAt(a, window, at.counter).c_str(),
      hitAt(a, window, at.blank).c_str(), hitAt(a, window, at.outside).c_str(),
      navigate(a, NAVDIR_FIRSTCHILD, CHILDID_SELF).c_str(),
      navigate(a, NAVDIR_LASTCHILD, CHILDID_SELF).c_str(), navigate(a, NAVDIR_NEXT, 1).c_str(),
      navigate(a, NAVDIR_PREVIOUS, 2).c_str(), navigate(a, NAVDIR_NEXT, 2).c_str());
  return 0;
}

int hits(HWND window, IAccessible* a, int count, wchar_t** coordinates) {
  std::string out;
  for (int i = 0; i + 1 < count; i += 2) {
    const POINT client{wcstol(coordinates[i], nullptr, 10), wcstol(coordinates[i + 1], nullptr, 10)};
    out += (out.empty() ? "" : ",") + hitAt(a, window, client);
  }
  std::printf("{\"hits\":[%s]}\n", out.c_str());
  return 0;
}

HWND watched = nullptr;
LONG announcedChild = -1;
std::string focusedChildren;  // the child ids of the focus events on the window, in order
bool fishFocused = false;

void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG id, DWORD,
                      DWORD) {
  if (window != watched || object != OBJID_CLIENT) return;
  if (event == EVENT_OBJECT_NAMECHANGE) announcedChild = id;
  if (event == EVENT_OBJECT_FOCUS) {
    focusedChildren += (focusedChildren.empty() ? "" : ",") + std::to_string(id);
    fishFocused = fishFocused || id == 1;
  }
}

// Runs this thread's messages (out-of-context events come as messages) until done() or
// ten seconds have passed.
template <typename Done>
void pumpUntil(Done done) {
  const DWORD deadline = GetTickCount() + 10000;
  while (!done() && GetTickCount() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

int focus(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  watched = window;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, onEvent,
                                       pid, 0, WINEVENT_OUTOFCONTEXT);
  // A window of this probe takes the focus first, so the program's gets it anew.
  HWND other = CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  pumpUntil([&] { return GetForegroundWindow() == other; });
  SetForegroundWindow(window);
  pumpUntil([] { return fishFocused; });
  if (hook) UnhookWinEvent(hook);
  if (other) DestroyWindow(other);
  std::printf("{\"hook\":%s,\"focusedChildren\":[%s]}\n", hook ? "true" : "false",
              focusedChildren.c_str());
  return 0;
}

int gone(HWND window, IAccessible* a) {
  BSTR b = nullptr;
  const HRESULT before = a->get_accName(child(1), &b);
  const std::string nameBefore = json(b);
  PostMessageW(window, WM_CLOSE, 0, 0);
  pumpUntil([&] { return !IsWindow(window); });
  const bool closed = !IsWindow(window);
  b = nullptr;
  const HRESULT after = a->get_accName(child(1), &b);
  const std::string nameAfter = json(b);
  LONG x = 0, y = 0, w = 0, h = 0;
  const HRESULT located = a->accLocation(&x, &y, &w, &h, child(1));
  std::printf(
      "{\"nameBefore\":%s,\"hrBefore\":%ld,\"closed\":%s,\"hrAfter\":%ld,"
      "\"nameAfter\":%s,\"locationHrAfter\":%ld}\n",
      nameBefore.c_str(), static_cast<long>(before), closed ? "true" : "false",
      static_cast<long>(after), nameAfter.c_str(), static_cast<long>(located));
  return 0;
}

int knock(HWND window, IAccessible* a) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  watched = window;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE,
                                       nullptr, onEvent, pid, 0, WINEVENT_OUTOFCONTEXT);
  const std::string before = name(a, 2);
  const HRESULT done = a->accDoDefaultAction(child(1));
  const HRESULT counterAction = a->accDoDefaultAction(child(2));
  pumpUntil([] { return announcedChild >= 0; });
  if (hook) UnhookWinEvent(hook);
  std::printf(
      "{\"hr\":%ld,\"counterActionHr\":%ld,\"nameBefore\":%s,\"announcedChild\":%ld,"
      "\"nameAfter\":%s}\n",
      static_cast<long>(done), static_cast<long>(counterAction), before.c_str(), announcedChild,
      name(a, 2).c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 2 ? argv[1] : L"";
  if (command != L"describe" && command != L"hits" && command != L"knock" &&
      command != L"focus" && command != L"gone") {
    std::fprintf(stderr, "usage: accessibility_probe describe|hits|knock|focus|gone HWND\n");
    return 2;
  }
  HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(wcstoul(argv[2], nullptr, 10)));
  if (command == L"focus") return focus(window);
  ClientPoints points;
  if (command == L"describe" && argc >= 11) {
    POINT* each[] = {&points.fish, &points.counter, &points.blank, &points.outside};
    for (int i = 0; i < 4; ++i) {
      each[i]->x = wcstol(argv[3 + 2 * i], nullptr, 10);
      each[i]->y = wcstol(argv[4 + 2 * i], nullptr, 10);
    }
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* a = nullptr;
  const HRESULT found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                   IID_IAccessible, reinterpret_cast<void**>(&a));
  int code = 1;
  if (FAILED(found) || !a) {
    std::printf("{\"error\":\"AccessibleObjectFromWindow failed: 0x%08lx\"}\n",
                static_cast<unsigned long>(found));
  } else {
    code = command == L"describe" ? describe(window, a, points)
           : command == L"hits"   ? hits(window, a, argc - 3, argv + 3)
           : command == L"knock"  ? knock(window, a)
                                  : gone(window, a);
    a->Release();
  }
  CoUninitialize();
  return code;
}
