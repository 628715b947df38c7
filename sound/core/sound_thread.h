// The knock's sound on a thread of its own, so that decoding and a slow driver never hold
// up the window. The window's thread only hands requests over; requests that pile up while
// the thread is busy collapse into the latest, which is what the user hears anyway (each
// knock restarts the sound).
//
// Everything the thread touches (the requests and the service that plays) lives in a state
// the thread owns a share of: a stop that gives up waiting for a stuck driver leaves the
// state alive with the thread on purpose, so nothing is freed under it. The service is
// closed on the sound thread itself, so a device that hangs in its closing holds up that
// thread only, which a bounded stop gives up on. The platform provides the thread, the
// lock and the service; all three are faked by the native tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "knock_sound.h"

namespace sound {

class SoundService {
 public:
  enum class Woken { Request, Work };
  virtual ~SoundService() = default;
  virtual void load(std::u16string_view path) = 0;
  virtual void play(std::u16string_view path) = 0;
  // On the sound thread: returns Request once wake() has been called, Work when pump() has
  // work (an event of the device, a deadline), doing the sound stack's own messages while
  // it waits. Throws when it cannot wait at all: the thread then ends and the program goes
  // on without sound.
  virtual Woken waitForWork() = 0;
  // On the sound thread: the sound's own work (more samples, the end of a sound).
  virtual void pump() = 0;
  // On the sound thread, after pump() failed: lets the sound that plays go, leaving no
  // work pending, so that a failure that would come again at once costs that sound only
  // (the next knock starts afresh) and the thread waits instead of spinning.
  virtual void abandon() = 0;
  // From any thread.
  virtual void wake() = 0;
};

class ThreadLauncher {
 public:
  virtual ~ThreadLauncher() = default;
  // Runs body on a new thread, which owns it; false when no thread could be had.
  virtual bool launch(std::function<void()> body) = 0;
  // Waits up to timeoutMs for that thread's end; true once it has ended.
  virtual bool waitForEnd(uint32_t timeoutMs) = 0;
};

// Held by the two threads around a hand-over of a few instructions and one wake(); a
// contended one sleeps, it never spins.
class RequestLock {
 public:
  virtual ~RequestLock() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class SoundThread final : public KnockSound {
 public:
  static constexpr uint32_t kStopTimeoutMs = 3000;

  // Without any of the three (a thread or a lock that could not be had) the program is
  // silent: requests are dropped. The thread is started by the first request.
  SoundThread(std::unique_ptr<SoundService> service, std::unique_ptr<ThreadLauncher> launcher,
              std::unique_ptr<RequestLock> lock);
  SoundThread(const SoundThread&) = delete;
  SoundThread& operator=(const SoundThread&) = delete;
  ~SoundThread() override;  // stop(kStopTimeoutMs), unless a stop has already been asked for

  // From the one thread that owns this object.
  void load(std::u16string_view path) override;
  void play(std::u16string_view path) override;
  // Ends the thread, its service closed, waiting at most timeoutMs; true when it has
  // ended. Nothing plays after.
  bool stop(uint32_t timeoutMs) override;

 private:
  struct State;
  static void serve(const std::shared_ptr<State>& state);
  void startOnce();
  void post(std::u16string_view path, bool play);

  std::shared_ptr<State> state_;
  std::unique_ptr<ThreadLauncher> launcher_;
  bool launchTried_ = false;
  bool running_ = false;
  bool stopAsked_ = false;
};

}  // namespace sound
