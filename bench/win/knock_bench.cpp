// Times the knock inside the real program (its start-up, engine and sound file; the sound
// itself is driven on the program's sound thread), and the two ways of driving the sound: close, open and play on every knock, or one open device
// restarted from the beginning. Prints one line of JSON.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "close_open_play.h"
#include "command_string_player.h"
#include "merit_program.h"
#include "system_sound.h"

namespace {

// Lets timers, painting and the sound go on between knocks, as between a user's clicks.
void pump(double ms) {
  const double end = nowMs() + ms;
  MSG msg;
  while (nowMs() < end) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(1);
  }
}

struct Stats {
  double first, median, p99;
};

template <typename Action>
Stats time(int runs, Action action) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const double start = nowMs();
    action();
    t.push_back(nowMs() - start);
    pump(15);
  }
  const double first = t.front();
  std::vector<double> rest(t.begin() + 1, t.end());
  std::sort(rest.begin(), rest.end());
  return {first, rest[rest.size() / 2], rest[(rest.size() * 99) / 100]};
}

void print(const char* name, const Stats& s, bool last) {
  std::printf("\"%s\":{\"first\":%.3f,\"median\":%.3f,\"p99\":%.3f}%s", name, s.first, s.median,
              s.p99, last ? "" : ",");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? _wtoi(argv[1]) : 200;
  merit::win32::MeritProgram program(GetModuleHandleW(nullptr));
  if (auto code = program.exitCode()) return *code;
  program.show(SW_SHOWNORMAL);
  pump(300);

  merit::win32::Win32Form& form = program.form();
  const std::u16string path = form.programDirectory() + u"\\木鱼.mp3";
  const Stats knock = time(runs, [&] { program.widget().knock(); });
  pump(300);
  // The two ways of driving the device, each on this thread so its own cost is seen.
  sound::win32::SystemSound system;
  const Stats reopen = time(runs, [&] { bench::playMciSound(system, path, u"每次", 0); });
  sound::CommandStringPlayer reused(u"复用");
  const Stats reuse = time(runs, [&] { reused.play(system, path); });

  std::printf("{");
  print("knock", knock, false);
  print("soundCloseOpenPlay", reopen, false);
  print("soundReused", reuse, true);
  std::printf("}\n");
  std::fflush(stdout);
  // Devices are closed by the thread that opened them (the program's own by its sound
  // thread, when the program object goes).
  system.sendSoundCommand(u"close 每次");
  system.sendSoundCommand(u"close 复用");
  return 0;
}
