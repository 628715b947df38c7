// The engine's work-ahead thread on its own: each case prints "ok NAME" or
// "failed NAME: why", and the exit code is the number of failures.
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "work_ahead.h"

namespace {

using exui::win32::AheadWork;

int failures = 0;

void report(const char* name, bool ok, const char* why) {
  if (ok) {
    std::printf("ok %s\n", name);
  } else {
    std::printf("failed %s: %s\n", name, why);
    ++failures;
  }
}

struct Event {
  HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Event() { CloseHandle(handle); }
  void set() const { SetEvent(handle); }
  void wait() const { WaitForSingleObject(handle, INFINITE); }
};

int threadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

// Work waited for while the thread is busy with earlier work is done by the waiter.
void waiterDoesWhatHasNotBegun() {
  Event started, release;
  DWORD blockerThread = 0, laterThread = 0;
  AheadWork blocker([&] {
    blockerThread = GetCurrentThreadId();
    started.set();
    release.wait();
  });
  AheadWork later([&] { laterThread = GetCurrentThreadId(); });
  started.wait();  // the thread is busy with the first
  later.wait();
  const bool byWaiter = laterThread == GetCurrentThreadId();
  release.set();
  blocker.wait();
  report("waiter_does_what_has_not_begun", byWaiter && blockerThread != 0 &&
             blockerThread != GetCurrentThreadId(),
         "the later work ran elsewhere, or the first on the waiter's thread");
}

// Work dropped before it began never runs, not even once the thread has gone on past it.
void droppedWorkNeverRuns() {
  Event release;
  bool droppedRan = false, afterRan = false;
  AheadWork blocker([&] { release.wait(); });
  { AheadWork dropped([&] { droppedRan = true; }); }
  AheadWork after([&] { afterRan = true; });
  release.set();
  after.wait();
  blocker.wait();
  report("dropped_work_never_runs", afterRan && !droppedRan,
         droppedRan ? "the dropped work ran" : "the work after it never ran");
}

DWORD WINAPI releaseLater(void* event) {
  Sleep(200);  // the drop below must still be waiting by then
  static_cast<Event*>(event)->set();
  return 0;
}

// Dropping work under way waits for its end: what it writes outlives it.
void droppingWorkUnderWayWaitsForIt() {
  Event started, release;
  std::atomic<bool> finished{false};
  HANDLE releaser = nullptr;
  {
    AheadWork running([&] {
      started.set();
      release.wait();
      finished = true;
    });
    started.wait();
    releaser = CreateThread(nullptr, 0, releaseLater, &release, 0, nullptr);
  }
  const bool waited = finished;
  WaitForSingleObject(releaser, INFINITE);
  CloseHandle(releaser);
  report("dropping_work_under_way_waits_for_it", waited, "the drop returned before the work ended");
}

// Many pieces, each done once; then the thread ends, leaving none behind at rest.
void everyPieceOnceThenNoThread() {
  const int before = threadsOfThisProcess();
  constexpr int kPieces = 50;
  std::vector<std::atomic<int>> runs(kPieces);
  std::vector<std::unique_ptr<AheadWork>> pieces;
  for (int i = 0; i < kPieces; ++i)
    pieces.push_back(std::make_unique<AheadWork>([&runs, i] { ++runs[static_cast<size_t>(i)]; }));
  for (auto& piece : pieces) piece->wait();
  bool once = true;
  for (auto& r : runs) once = once && r == 1;
  bool ended = false;
  for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < 10000; Sleep(10))
    ended = threadsOfThisProcess() <= before;
  report("every_piece_once", once, "a piece ran never or twice");
  report("no_thread_at_rest", ended, "the work-ahead thread was still there after 10 s");
}

}  // namespace

int wmain() {
  waiterDoesWhatHasNotBegun();
  droppedWorkNeverRuns();
  droppingWorkUnderWayWaitsForIt();
  everyPieceOnceThenNoThread();
  std::fflush(stdout);
  return failures;
}
