#include "work_ahead.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace exui::win32 {

struct AheadWork::Piece {
  enum class State { Waiting, Running, Done };
  std::function<void()> work;
  State state = State::Waiting;
};

namespace {

using Piece = AheadWork::Piece;

// The pieces not yet begun, and whether a thread is there to take them; all under one lock.
SRWLOCK lock = SRWLOCK_INIT;
CONDITION_VARIABLE pieceDone = CONDITION_VARIABLE_INIT;
std::vector<std::shared_ptr<Piece>> waiting;  // oldest first: a few at a time
bool threadRunning = false;

class Locked {
 public:
  Locked() { AcquireSRWLockExclusive(&lock); }
  ~Locked() { ReleaseSRWLockExclusive(&lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Takes piece out of the waiting ones; false if it had been taken already.
bool takeWaiting(const std::shared_ptr<Piece>& piece) {
  const auto found = std::find(waiting.begin(), waiting.end(), piece);
  if (found == waiting.end()) return false;
  waiting.erase(found);
  return true;
}

void runPiece(Piece& piece) {
  piece.work();
  const Locked held;
  piece.work = nullptr;
  piece.state = Piece::State::Done;
  WakeAllConditionVariable(&pieceDone);
}

// The thread ends once nothing waits; it holds the engine loaded until then.
DWORD WINAPI runWaiting(void* module) {
  for (;;) {
    std::shared_ptr<Piece> next;
    {
      const Locked held;
      if (waiting.empty()) {
        threadRunning = false;
        break;
      }
      next = std::move(waiting.front());
      waiting.erase(waiting.begin());
      next->state = Piece::State::Running;
    }
    runPiece(*next);
  }
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

void startThread() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&runWaiting), &self)) {
    self = nullptr;
  }
  HANDLE thread = self ? CreateThread(nullptr, 0, runWaiting, self, 0, nullptr) : nullptr;
  if (thread) {
    CloseHandle(thread);
    return;
  }
  if (self) FreeLibrary(self);
  const Locked held;
  threadRunning = false;  // the pieces are done by whoever waits for them
}

// With the lock held: returns once the thread has done piece.
void waitUntilDone(const Piece& piece) {
  while (piece.state != Piece::State::Done)
    SleepConditionVariableSRW(&pieceDone, &lock, INFINITE, 0);
}

}  // namespace

AheadWork::AheadWork(std::function<void()> work) : piece_(std::make_shared<Piece>()) {
  piece_->work = std::move(work);
  bool start = false;
  {
    const Locked held;
    waiting.push_back(piece_);
    start = !threadRunning;
    threadRunning = true;
  }
  if (start) startThread();
}

AheadWork::~AheadWork() {
  const Locked held;
  if (!takeWaiting(piece_)) waitUntilDone(*piece_);
}

void AheadWork::wait() {
  {
    const Locked held;
    if (!takeWaiting(piece_)) {
      waitUntilDone(*piece_);
      return;
    }
    piece_->state = Piece::State::Running;
  }
  runPiece(*piece_);
}

}  // namespace exui::win32
