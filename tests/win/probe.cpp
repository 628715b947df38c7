// A console program that the Wine tests run beside the program under test: it reports, as
// one line of JSON, what only the Windows side can see (window styles and owners, the
// process's current directory, its GDI/USER objects, handles and memory).
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  // The first call only measures, the second fills. With the length given explicitly, no
  // terminator is counted or written.
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::string jsonString(const std::wstring& w) {
  std::string out = "\"";
  // Going byte by byte is sound because every byte of a multi-byte UTF-8 character is 0x80 or
  // above and cannot equal a quote or a backslash.
  for (char c : utf8(w)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::wstring className(HWND w) {
  // Zero-filled, so if the window has gone and the call fails the name comes out empty.
  wchar_t buf[256] = {};
  GetClassNameW(w, buf, 256);
  return buf;
}

std::wstring windowText(HWND w) {
  int n = GetWindowTextLengthW(w);
  // Room for the terminator, which the resize below drops again.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(w, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

std::string rectJson(const RECT& r) {
  char buf[128];
  // Edges, not a size: a 100 x 50 window at (10, 20) gives [10,20,110,70].
  std::snprintf(buf, sizeof buf, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
  return buf;
}

// The current directory of another process, read from its process parameters.
std::wstring currentDirectoryOf(DWORD pid) {
  // The query right is for finding the process's environment block, the read right for copying
  // memory out of it. Any failure on the way leaves the result at "?".
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return L"?";
  std::wstring result = L"?";
  PROCESS_BASIC_INFORMATION info{};
  auto query = reinterpret_cast<decltype(&NtQueryInformationProcess)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  if (query && query(process, ProcessBasicInformation, &info, sizeof info, nullptr) == 0) {
    PVOID params = nullptr;
    SIZE_T got = 0;
    auto peb = reinterpret_cast<const char*>(info.PebBaseAddress);
    // Each pointer found is an address in the other process, so every hop needs its own read:
    // block, parameters, string header, then characters. The offsets are those of the 32-bit
    // layouts, so probe and target must both be 32-bit.
    if (ReadProcessMemory(process, peb + 0x10, &params, sizeof params, &got)) {
      UNICODE_STRING dir{};
      if (ReadProcessMemory(process, static_cast<const char*>(params) + 0x24, &dir, sizeof dir,
                            &got)) {
        // Length counts bytes, not characters: 6 bytes make the 3 characters of "C:\".
        std::wstring text(dir.Length / 2, L'\0');
        if (ReadProcessMemory(process, dir.Buffer, text.data(), dir.Length, &got)) result = text;
      }
    }
  }
  CloseHandle(process);
  return result;
}

int hasIcon(HWND w, WPARAM which) {
  DWORD_PTR icon = 0;
  // Asking means sending a message to another process, which may be stuck; the 2000 ms limit keeps
  // the probe from hanging with it. -1 means no answer, as opposed to 0 for no icon.
  if (!SendMessageTimeoutW(w, WM_GETICON, which, 0, SMTO_ABORTIFHUNG, 2000, &icon)) return -1;
  return icon ? 1 : 0;
}

// Carries the filter into the enumeration callback and the matches back out; an empty class
// matches every window.
struct Found {
  std::wstring cls;
  std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND w, LPARAM param) {
  auto* f = reinterpret_cast<Found*>(param);
  if (f->cls.empty() || className(w) == f->cls) f->windows.push_back(w);
  return TRUE;
}

int describeWindows(const std::wstring& cls) {
  Found found{cls, {}};
  EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
  std::printf("[");
  bool first = true;
  for (HWND w : found.windows) {
    RECT rect{}, client{};
    GetWindowRect(w, &rect);
    GetClientRect(w, &client);
    // The client rectangle starts at (0, 0) by definition, so its place on the screen is found by
    // converting that corner.
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    HWND owner = GetWindow(w, GW_OWNER);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // The temporary strings behind the c_str() calls live until this call ends. A window without
    // an owner reports 0 for the owner, an empty class and 0 for its styles and visibility.
    std::printf(
        "%s{\"hwnd\":%lu,\"class\":%s,\"title\":%s,\"visible\":%d,\"rect\":%s,"
        "\"client\":%s,\"clientOrigin\":[%ld,%ld],\"style\":%lu,\"exStyle\":%lu,\"pid\":%lu,"
        "\"owner\":%lu,\"ownerClass\":%s,\"ownerExStyle\":%lu,\"ownerVisible\":%d,"
        "\"bigIcon\":%d,\"smallIcon\":%d,\"menu\":%d,\"foreground\":%d,\"cwd\":%s}",
        first ? "" : ",", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(w)),
        jsonString(className(w)).c_str(), jsonString(windowText(w)).c_str(),
        IsWindowVisible(w) ? 1 : 0, rectJson(rect).c_str(), rectJson(client).c_str(),
        origin.x, origin.y, static_cast<unsigned long>(GetWindowLongW(w, GWL_STYLE)),
        static_cast<unsigned long>(GetWindowLongW(w, GWL_EXSTYLE)),
        static_cast<unsigned long>(pid),
        static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(owner)),
        jsonString(owner ? className(owner) : L"").c_str(),
        owner ? static_cast<unsigned long>(GetWindowLongW(owner, GWL_EXSTYLE)) : 0ul,
        owner && IsWindowVisible(owner) ? 1 : 0,
        hasIcon(w, ICON_BIG), hasIcon(w, ICON_SMALL), GetMenu(w) ? 1 : 0,
        GetForegroundWindow() == w ? 1 : 0, jsonString(currentDirectoryOf(pid)).c_str());
    first = false;
  }
  std::printf("]\n");
  return 0;
}

// Handles of a process from the system's handle table. Wine leaves GetProcessHandleCount
// at 0 but lists every handle here.
struct HandleEntry {
  // Laid over the raw table the system returns, so the order and widths of these fields must not
  // change.
  USHORT process;
  USHORT creatorBackTrace;
  UCHAR objectType;
  UCHAR attributes;
  USHORT value;
  PVOID object;
  ULONG access;
};

DWORD countHandles(DWORD pid) {
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return 0;
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    // The table's size is not known beforehand and may change between calls, so the buffer starts
    // at 64 KB and grows until it fits. If 200000 bytes are needed, it becomes 204096, as that
    // exceeds the doubled 131072. From 64 MB on it gives up and returns 0.
    ULONG needed = 0;
    LONG status = query(kSystemHandleInformation, buffer.data(),
                        static_cast<ULONG>(buffer.size()), &needed);
    if (status == kLengthMismatch && buffer.size() < (64u << 20)) {
      buffer.resize((std::max)(buffer.size() * 2, static_cast<size_t>(needed) + 4096));
      continue;
    }
    if (status != 0) return 0;
    break;
  }
  ULONG count = *reinterpret_cast<ULONG*>(buffer.data());
  // The count is followed by padding up to pointer alignment, so the entries start one pointer
  // size in.
  const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(void*));
  DWORD mine = 0;
  for (ULONG i = 0; i < count; ++i) {
    // The table keeps process ids in 16 bits, so the id is narrowed to match.
    if (entries[i].process == static_cast<USHORT>(pid)) ++mine;
  }
  return mine;
}

int describeProcess(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) {
    std::printf("{\"error\":\"cannot open process %lu\"}\n", static_cast<unsigned long>(pid));
    return 1;
  }
  DWORD handles = 0;
  GetProcessHandleCount(process, &handles);
  // A 0 that survives this means the count could not be had either way.
  if (handles == 0) handles = countHandles(pid);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  // The size tells the call that this is the extended structure, the one with PrivateUsage.
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                       sizeof memory);
  FILETIME created, exited, kernel, user;
  GetProcessTimes(process, &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    // A FILETIME counts 100 ns units in two halves: a low half of 15000000 with a high half of 0
    // is 1.5 seconds.
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) / 1e7;
  };
  std::printf(
      "{\"gdi\":%lu,\"user\":%lu,\"handles\":%lu,\"workingSet\":%lu,\"private\":%lu,"
      "\"cpuSeconds\":%.6f}\n",
      static_cast<unsigned long>(GetGuiResources(process, GR_GDIOBJECTS)),
      static_cast<unsigned long>(GetGuiResources(process, GR_USEROBJECTS)),
      static_cast<unsigned long>(handles), static_cast<unsigned long>(memory.WorkingSetSize),
      static_cast<unsigned long>(memory.PrivateUsage), seconds(kernel) + seconds(user));
  CloseHandle(process);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"windows") return describeWindows(argc > 2 ? argv[2] : L"");
  // Without a PID this falls through to the usage text and exit code 2. A word that is not a
  // number becomes 0, which cannot be opened and gives the error line and exit code 1.
  if (command == L"process" && argc > 2) return describeProcess(wcstoul(argv[2], nullptr, 10));
  if (command == L"screen") {
    std::printf("{\"width\":%d,\"height\":%d}\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    return 0;
  }
  std::fprintf(stderr, "usage: probe windows [class] | process PID | screen\n");
  return 2;
}
