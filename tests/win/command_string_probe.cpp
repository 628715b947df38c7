// The system's command-string player alone, as a bare program drives it, for the Wine test
// of what the program's fallback leaves behind: what the platform's own player keeps after
// it closed is kept by this program too. Steps, each once a line comes on standard input
// (the test looks at the process between them):
//   prints "ready"; opens FILE, plays it until its mode is no longer "playing" (Wine's
//   player returns from "play ... wait" at once), waits DELAY_MS, closes it, prints
//   "closed"; ends.
//   command_string_probe FILE [DELAY_MS]
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <string>

namespace {

void step(const char* said) {
  std::printf("%s\n", said);
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) ExitProcess(0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: command_string_probe FILE [DELAY_MS]\n");
    return 2;
  }
  const DWORD delay = argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : 0;
  step("ready");
  const std::wstring open = L"open \"" + std::wstring(argv[1]) + L"\" alias probe";
  const MCIERROR opened = mciSendStringW(open.c_str(), nullptr, 0, nullptr);
  if (opened == 0 && mciSendStringW(L"play probe from 0", nullptr, 0, nullptr) == 0) {
    for (int polls = 0; polls < 600; ++polls) {  // at most a minute
      wchar_t mode[32] = L"";
      if (mciSendStringW(L"status probe mode", mode, 32, nullptr) != 0 ||
          std::wstring(mode) != L"playing") {
        break;
      }
      Sleep(100);
    }
  }
  Sleep(delay);
  mciSendStringW(L"close probe", nullptr, 0, nullptr);
  step(opened == 0 ? "closed" : "failed");
  return 0;
}
