#include "sound_thread.h"

#include <optional>
#include <string>
#include <utility>

namespace sound {
namespace {

class Held {
 public:
  explicit Held(RequestLock& lock) : lock_(lock) { lock_.lock(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { lock_.unlock(); }

 private:
  RequestLock& lock_;
};

}  // namespace

struct SoundThread::State {
  State(std::unique_ptr<SoundService> s, std::unique_ptr<RequestLock> l)
      : lock(std::move(l)), service(std::move(s)) {}
  std::unique_ptr<RequestLock> lock;
  std::optional<std::u16string> load, play;  // guarded by lock
  // Guarded by lock: asked to stop, or the thread gave up. Once it is set nobody but the
  // thread touches the service, which the thread then closes.
  bool stopping = false;
  std::unique_ptr<SoundService> service;
};

SoundThread::SoundThread(std::unique_ptr<SoundService> service,
                         std::unique_ptr<ThreadLauncher> launcher,
                         std::unique_ptr<RequestLock> lock)
    : launcher_(std::move(launcher)) {
  if (!service || !launcher_ || !lock) return;
  state_ = std::make_shared<State>(std::move(service), std::move(lock));
}

void SoundThread::startOnce() {
  // The thread starts with the first request: nothing before it (the window's start-up,
  // the first frame) pays for a thread it does not need.
  if (!launchTried_) {
    launchTried_ = true;
    std::shared_ptr<State> shared = state_;
    running_ = launcher_->launch([shared] { serve(shared); });
  }
}

SoundThread::~SoundThread() {
  // A stop that already gave up is not waited for twice.
  stop(stopAsked_ ? 0 : kStopTimeoutMs);
}

void SoundThread::post(std::u16string_view path, bool play) {
  if (!state_ || stopAsked_) return;
  std::u16string request(path);
  {
    Held held(*state_->lock);
    if (state_->stopping) return;
    (play ? state_->play : state_->load) = std::move(request);
    // Under the lock, so the thread cannot have closed the service in the meantime.
    if (running_) {
      state_->service->wake();
      return;
    }
  }
  // The first request is in place before the thread starts, which serves it first.
  startOnce();
}

void SoundThread::load(std::u16string_view path) { post(path, false); }
void SoundThread::play(std::u16string_view path) { post(path, true); }

bool SoundThread::stop(uint32_t timeoutMs) {
  const bool firstStop = !stopAsked_;
  stopAsked_ = true;  // no thread starts after a stop
  if (!running_) return true;
  if (firstStop) {
    Held held(*state_->lock);
    const bool gaveUp = state_->stopping;
    state_->stopping = true;
    state_->load.reset();
    state_->play.reset();
    if (!gaveUp) state_->service->wake();
  }
  if (!launcher_->waitForEnd(timeoutMs)) return false;  // the thread keeps its state
  running_ = false;
  return true;
}

void SoundThread::serve(const std::shared_ptr<State>& state) {
  SoundService& service = *state->service;
  for (;;) {
    std::optional<std::u16string> load, play;
    {
      Held held(*state->lock);
      if (state->stopping) break;
      load = std::exchange(state->load, std::nullopt);
      play = std::exchange(state->play, std::nullopt);
    }
    // A request or a step of playing that fails is skipped, and the thread serves the
    // next one: whatever a decoder or driver throws stays on this thread.
    try {
      if (load) service.load(*load);
    } catch (...) {
    }
    try {
      if (play) service.play(*play);
    } catch (...) {
    }
    if (load || play) continue;
    SoundService::Woken woken;
    try {
      woken = service.waitForWork();
    } catch (...) {
      // A service that cannot wait would have this loop run flat out: the program goes on
      // without sound instead.
      Held held(*state->lock);
      state->stopping = true;
      break;
    }
    if (woken != SoundService::Woken::Work) continue;
    try {
      service.pump();
    } catch (...) {
      try {
        service.abandon();
      } catch (...) {
      }
    }
  }
  state->service.reset();
}

}  // namespace sound
