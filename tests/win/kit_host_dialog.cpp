/*
 * Takes a snapshot of the top-level windows, keeps those of the system dialog class whose title
 * equals the one given, and lists the child windows of each, nested ones included. The JSON grows
 * in one string that is written and flushed once at the end; with no match the line is "[]".
 */
#include "kit_host_dialog.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "kit_host_output.h"

namespace kit_host {
namespace {

std::wstring className(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring windowText(HWND window) {
  const int n = GetWindowTextLengthW(window);
  // One place more than the length, for the terminator GetWindowTextW writes: "OK" needs 3, and
  // the string is then cut back to 2.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(window, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

BOOL CALLBACK collect(HWND window, LPARAM found) {
  reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

std::vector<HWND> topLevelWindows() {
  std::vector<HWND> found;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<HWND> childrenOf(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

int describeDialogs(const std::wstring& title) {
  std::string out = "[";
  for (HWND dialog : topLevelWindows()) {
    if (className(dialog) != L"#32770" || windowText(dialog) != title) continue;
    // At size 1 there is only the opening bracket, so the first match gets no comma.
    if (out.size() > 1) out += ",";
    out += "{\"visible\":";
    out += IsWindowVisible(dialog) ? "1" : "0";
    out += ",\"children\":[";
    bool first = true;
    for (HWND child : childrenOf(dialog)) {
      if (!first) out += ",";
      first = false;
      out += "{\"class\":";
      out += jsonString(className(child));
      out += ",\"text\":";
      out += jsonString(windowText(child));
      out += "}";
    }
    out += "]}";
  }
  out += "]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace kit_host
