#include "sound_thread.h"

namespace merit {

// The window's thread and the sound thread each hold this lock for a few instructions only,
// so a spin is all it needs (and it needs no platform).
class SpinLock {
 public:
  void lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  void unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

struct SoundThread::State {
  explicit State(std::unique_ptr<SoundService> s) : service(std::move(s)) {}
  SpinLock lock;
  std::optional<std::u16string> load, play;  // guarded by lock
  bool stopping = false;                     // guarded by lock
  std::atomic<bool> busy{false};
  std::unique_ptr<SoundService> service;
};

SoundThread::SoundThread(std::unique_ptr<SoundService> service,
                         std::unique_ptr<ThreadLauncher> launcher)
    : state_(std::make_shared<State>(std::move(service))), launcher_(std::move(launcher)) {
  std::shared_ptr<State> shared = state_;
  running_ = launcher_->launch([shared] { serve(shared); });
}

SoundThread::~SoundThread() {
  // A stop that already gave up is not waited for twice.
  stop(stopAsked_ ? 0 : kStopTimeoutMs);
}

void SoundThread::post(std::u16string_view path, bool play) {
  if (!running_) return;
  state_->lock.lock();
  const bool stopping = state_->stopping;
  if (!stopping) (play ? state_->play : state_->load) = std::u16string(path);
  state_->lock.unlock();
  if (!stopping) state_->service->wake();
}

void SoundThread::load(std::u16string_view path) { post(path, false); }
void SoundThread::play(std::u16string_view path) { post(path, true); }

bool SoundThread::stop(uint32_t timeoutMs) {
  if (!running_) return true;
  stopAsked_ = true;
  state_->lock.lock();
  const bool first = !state_->stopping;
  state_->stopping = true;
  state_->load.reset();
  state_->play.reset();
  state_->lock.unlock();
  if (first) state_->service->wake();
  if (!launcher_->waitForEnd(timeoutMs)) return false;  // the thread keeps its state
  running_ = false;
  return true;
}

bool SoundThread::busy() const { return state_->busy.load(); }

void SoundThread::serve(const std::shared_ptr<State>& state) {
  for (;;) {
    state->lock.lock();
    const bool stopping = state->stopping;
    std::optional<std::u16string> load = std::move(state->load), play = std::move(state->play);
    state->load.reset();
    state->play.reset();
    state->lock.unlock();
    if (stopping) return;
    state->busy = true;
    if (load) state->service->load(*load);
    if (play) state->service->play(*play);
    if (!load && !play) state->service->waitForWork();
    state->busy = false;
  }
}

}  // namespace merit
