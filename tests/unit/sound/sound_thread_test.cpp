// The sound thread against a fake service on a real (native) thread: requests reach it in
// order and collapse, the latest survives any contention, nothing plays after stop, a
// service that throws is served again, one that cannot wait ends the thread instead of
// spinning, the service is closed on the sound thread, and a stop that gives up on a
// service stuck longer than its timeout leaves the state alive for the thread (run under
// the sanitizers: a use of freed state, or a race on the requests, fails the run).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "utf8_text.h"
#include "sound_thread.h"

namespace sound {
namespace {

// Shared between the test and the fake service, so the test can look after the thread has
// dropped the service.
struct Stage {
  std::mutex m;
  std::condition_variable changed;
  std::vector<std::string> calls;
  bool woken = false;
  bool holdPlay = false;     // play() blocks while this is set
  bool inPlay = false;
  std::set<std::string> throwing;  // requests whose load or play throws
  bool waitThrows = false;   // waitForWork() cannot wait
  int work = 0;              // device events waiting for pump()
  bool pumpThrows = false;
  bool workStays = false;    // the work stays until abandon() (a deadline already past)
  int pumps = 0;
  int abandons = 0;
  int waits = 0;             // waitForWork() calls
  bool launchFails = false;
  int launches = 0;          // threads asked for
  bool serviceGone = false;  // the service's destructor ran
  std::thread::id goneOn;    // on this thread
  std::thread::id servedOn;
  bool threadEnded = false;

  template <class Pred>
  bool waitFor(Pred pred, int ms = 10000) {
    std::unique_lock lock(m);
    return changed.wait_for(lock, std::chrono::milliseconds(ms), pred);
  }
  void note(const std::function<void()>& f) {
    { std::lock_guard lock(m); f(); }
    changed.notify_all();
  }
};

class FakeService final : public SoundService {
 public:
  explicit FakeService(std::shared_ptr<Stage> stage) : stage_(std::move(stage)) {}
  ~FakeService() override {
    stage_->note([&] {
      stage_->serviceGone = true;
      stage_->goneOn = std::this_thread::get_id();
    });
  }
  void load(std::u16string_view path) override { record("load ", path); }
  void play(std::u16string_view path) override {
    std::unique_lock lock(stage_->m);
    stage_->calls.push_back("play " + unit_test::utf8(path));
    stage_->inPlay = true;
    stage_->changed.notify_all();
    stage_->changed.wait(lock, [&] { return !stage_->holdPlay; });
    stage_->inPlay = false;
    stage_->changed.notify_all();
    played_.push_back(std::u16string(path));  // touches the service's own memory after the wait
    if (stage_->throwing.count(unit_test::utf8(path))) throw std::runtime_error("cannot play");
  }
  Woken waitForWork() override {
    std::unique_lock lock(stage_->m);
    ++stage_->waits;
    stage_->changed.notify_all();
    if (stage_->waitThrows) throw std::runtime_error("cannot wait");
    stage_->changed.wait(lock, [&] { return stage_->woken || stage_->work > 0 || stage_->workStays; });
    if (stage_->workStays) return Woken::Work;
    if (stage_->work > 0) {
      --stage_->work;
      return Woken::Work;
    }
    stage_->woken = false;
    return Woken::Request;
  }
  void pump() override {
    stage_->note([&] { ++stage_->pumps; });
    if (stage_->pumpThrows) throw std::runtime_error("the device failed");
  }
  void abandon() override {
    stage_->note([&] {
      ++stage_->abandons;
      stage_->workStays = false;
    });
  }
  void wake() override { stage_->note([&] { stage_->woken = true; }); }

 private:
  void record(const char* what, std::u16string_view path) {
    stage_->note([&] {
      stage_->calls.push_back(what + unit_test::utf8(path));
      stage_->servedOn = std::this_thread::get_id();
    });
    if (stage_->throwing.count(unit_test::utf8(path))) throw std::runtime_error("cannot load");
  }

  std::shared_ptr<Stage> stage_;
  std::vector<std::u16string> played_;
};

class NativeLauncher final : public ThreadLauncher {
 public:
  explicit NativeLauncher(std::shared_ptr<Stage> stage) : stage_(std::move(stage)) {}
  bool launch(std::function<void()> body) override {
    ++stage_->launches;
    if (stage_->launchFails) return false;
    std::thread([body = std::move(body), stage = stage_]() mutable {
      body();
      body = nullptr;  // the thread's share of the state goes here
      stage->note([&] { stage->threadEnded = true; });
    }).detach();
    return true;
  }
  bool waitForEnd(uint32_t ms) override {
    return stage_->waitFor([&] { return stage_->threadEnded; }, static_cast<int>(ms));
  }

 private:
  std::shared_ptr<Stage> stage_;
};

class MutexLock final : public RequestLock {
 public:
  void lock() override { m_.lock(); }
  void unlock() override { m_.unlock(); }

 private:
  std::mutex m_;
};

std::unique_ptr<SoundThread> makeThread(const std::shared_ptr<Stage>& stage) {
  return std::make_unique<SoundThread>(std::make_unique<FakeService>(stage),
                                       std::make_unique<NativeLauncher>(stage),
                                       std::make_unique<MutexLock>());
}

TEST(SoundThread, PlaysRequestsInOrderAndCollapsesThosePilingUp) {
  auto stage = std::make_shared<Stage>();
  auto thread = makeThread(stage);
  thread->load(u"a");
  ASSERT_TRUE(stage->waitFor([&] { return stage->calls.size() == 1; }));
  stage->note([&] { stage->holdPlay = true; });
  thread->play(u"1");
  ASSERT_TRUE(stage->waitFor([&] { return stage->inPlay; }));
  for (const char16_t* p : {u"2", u"3", u"4"}) thread->play(p);
  stage->note([&] { stage->holdPlay = false; });
  ASSERT_TRUE(stage->waitFor([&] { return stage->calls.size() == 3 && !stage->inPlay; }));
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"load a", "play 1", "play 4"}));
  EXPECT_TRUE(thread->stop(5000));
  thread.reset();
  EXPECT_TRUE(stage->serviceGone);
}

// The window's thread hands over requests as fast as it can while the sound thread takes
// them: every request served is newer than the one before (none lost half-written, none
// served twice), and the last one handed over is always served.
TEST(SoundThread, TheLatestRequestSurvivesContention) {
  constexpr int kRequests = 20000;
  auto stage = std::make_shared<Stage>();
  auto thread = makeThread(stage);
  for (int i = 1; i <= kRequests; ++i) {
    // Longer than a string keeps in place: a torn hand-over shows as a bad heap block.
    std::u16string request = u"C:\\Program Files\\Sandalby\\木鱼.mp3 #";
    for (const char digit : std::to_string(i)) request += static_cast<char16_t>(digit);
    thread->play(request);
  }
  std::string last = "play C:\\Program Files\\Sandalby\\木鱼.mp3 #";
  last += std::to_string(kRequests);
  ASSERT_TRUE(stage->waitFor([&] { return !stage->calls.empty() && stage->calls.back() == last; }))
      << "the latest request was not served";
  EXPECT_TRUE(thread->stop(5000));
  int previous = 0;
  for (const std::string& call : stage->calls) {
    const size_t hash = call.rfind('#');
    ASSERT_NE(hash, std::string::npos) << call;
    const int n = std::stoi(call.substr(hash + 1));
    EXPECT_GT(n, previous) << "served out of order or twice";
    previous = n;
  }
}

TEST(SoundThread, NothingPlaysAfterStop) {
  auto stage = std::make_shared<Stage>();
  auto thread = makeThread(stage);
  ASSERT_TRUE(thread->stop(5000));
  thread->play(u"late");
  thread->load(u"late");
  EXPECT_TRUE(stage->calls.empty());
  EXPECT_TRUE(thread->stop(5000)) << "a second stop is harmless";
}

TEST(SoundThread, ARequestThatThrowsIsSkippedAndTheNextIsServed) {
  auto stage = std::make_shared<Stage>();
  stage->throwing = {"bad"};
  auto thread = makeThread(stage);
  thread->load(u"bad");
  ASSERT_TRUE(stage->waitFor([&] { return stage->calls.size() == 1; }));
  thread->play(u"bad");
  ASSERT_TRUE(stage->waitFor([&] { return stage->calls.size() == 2 && !stage->inPlay; }));
  thread->play(u"good");
  ASSERT_TRUE(stage->waitFor([&] { return stage->calls.size() == 3 && !stage->inPlay; }));
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"load bad", "play bad", "play good"}));
  EXPECT_FALSE(stage->threadEnded);
  EXPECT_TRUE(thread->stop(5000));
}

// The device's own work (more samples, the end of a sound) that throws is skipped as a
// request that throws is: the thread waits on, and the next knock plays.
TEST(SoundThread, ThePlayingThatThrowsIsSkippedAndTheNextKnockPlays) {
  auto stage = std::make_shared<Stage>();
  stage->work = 2;
  stage->pumpThrows = true;
  auto thread = makeThread(stage);
  thread->load(u"first");
  ASSERT_TRUE(stage->waitFor([&] { return stage->pumps == 2 && stage->waits == 3; }));
  thread->play(u"next");
  ASSERT_TRUE(stage->waitFor([&] { return stage->calls.size() == 2 && !stage->inPlay; }));
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"load first", "play next"}));
  EXPECT_FALSE(stage->threadEnded);
  EXPECT_TRUE(thread->stop(5000));
}

// A step of playing that fails with its work still pending (a deadline already past)
// would have the thread pump again at once, for ever: the sound is let go after the first
// failure, the thread waits, and the next knock plays.
TEST(SoundThread, APlayingThatFailsWithItsWorkPendingLetsTheSoundGoInsteadOfSpinning) {
  auto stage = std::make_shared<Stage>();
  stage->workStays = true;
  stage->pumpThrows = true;
  auto thread = makeThread(stage);
  thread->load(u"first");
  ASSERT_TRUE(stage->waitFor([&] { return stage->abandons == 1 && stage->waits == 2; }));
  thread->play(u"next");
  ASSERT_TRUE(stage->waitFor([&] { return stage->calls.size() == 2 && !stage->inPlay; }));
  EXPECT_EQ(stage->pumps, 1) << "one failed pump, then a wait";
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"load first", "play next"}));
  EXPECT_FALSE(stage->threadEnded);
  EXPECT_TRUE(thread->stop(5000));
}

// A service that cannot wait (its event could not be made) would have the thread ask it
// again at full speed: the thread ends after the first failed wait, and the program is
// silent from then on.
TEST(SoundThread, AServiceThatCannotWaitEndsTheThreadInsteadOfSpinning) {
  auto stage = std::make_shared<Stage>();
  stage->waitThrows = true;
  auto thread = makeThread(stage);
  thread->load(u"first");  // starts the thread, which then has nothing to do but wait
  ASSERT_TRUE(stage->waitFor([&] { return stage->threadEnded; }));
  EXPECT_EQ(stage->waits, 1);
  EXPECT_TRUE(stage->serviceGone);
  thread->play(u"later");
  EXPECT_TRUE(thread->stop(5000));
  EXPECT_EQ(stage->calls, std::vector<std::string>{"load first"});
  EXPECT_EQ(stage->waits, 1);
}

TEST(SoundThread, WithoutAThreadOrALockTheProgramIsSilent) {
  for (const bool noLock : {false, true}) {
    auto stage = std::make_shared<Stage>();
    stage->launchFails = !noLock;
    auto thread = std::make_unique<SoundThread>(
        std::make_unique<FakeService>(stage), std::make_unique<NativeLauncher>(stage),
        noLock ? nullptr : std::make_unique<MutexLock>());
    thread->load(u"a");
    thread->play(u"b");
    EXPECT_TRUE(thread->stop(0)) << "nothing to wait for";
    thread.reset();
    EXPECT_TRUE(stage->calls.empty());
    EXPECT_EQ(stage->waits, 0);
    EXPECT_TRUE(stage->serviceGone);
  }
}

// Start-up pays for no thread: the first request starts the one thread, and a stop
// before any request has none to end.
TEST(SoundThread, TheFirstRequestStartsTheOnlyThread) {
  auto stage = std::make_shared<Stage>();
  auto thread = makeThread(stage);
  EXPECT_EQ(stage->launches, 0);
  thread->load(u"a");
  thread->play(u"b");
  thread->play(u"c");
  ASSERT_TRUE(stage->waitFor([&] { return !stage->calls.empty() && stage->calls.back() == "play c"; }));
  EXPECT_EQ(stage->launches, 1);
  ASSERT_TRUE(thread->stop(5000));

  auto unused = makeThread(stage);
  EXPECT_TRUE(unused->stop(0));
  unused->play(u"after stop");
  EXPECT_EQ(stage->launches, 1) << "nothing started for a thread stopped before its first request";
}

// A device that hangs in its closing must hold up only the sound thread, which a bounded
// stop gives up on; so the thread closes the service itself before it ends.
TEST(SoundThread, TheServiceIsClosedOnTheSoundThreadBeforeStopReturns) {
  auto stage = std::make_shared<Stage>();
  auto thread = makeThread(stage);
  thread->load(u"a");
  ASSERT_TRUE(stage->waitFor([&] { return stage->calls.size() == 1; }));
  ASSERT_TRUE(thread->stop(5000));
  EXPECT_TRUE(stage->serviceGone) << "closed before the stop returned, with the thread alive";
  EXPECT_EQ(stage->goneOn, stage->servedOn);
  EXPECT_NE(stage->goneOn, std::this_thread::get_id());
}

TEST(SoundThread, AStopThatTimesOutLeavesTheStateToTheStuckThread) {
  auto stage = std::make_shared<Stage>();
  auto thread = makeThread(stage);
  stage->note([&] { stage->holdPlay = true; });
  thread->play(u"stuck");
  ASSERT_TRUE(stage->waitFor([&] { return stage->inPlay; }));
  EXPECT_FALSE(thread->stop(50)) << "the service is stuck longer than the timeout";
  thread->play(u"after stop");
  thread.reset();  // the program's end: the owner is gone, the thread is still in play()
  EXPECT_FALSE(stage->serviceGone) << "the thread still uses the service";
  stage->note([&] { stage->holdPlay = false; });  // the driver comes back
  ASSERT_TRUE(stage->waitFor([&] { return stage->threadEnded; }));
  EXPECT_TRUE(stage->serviceGone) << "freed by the thread, once it was done";
  EXPECT_EQ(stage->calls, std::vector<std::string>{"play stuck"});
}

}  // namespace
}  // namespace sound
