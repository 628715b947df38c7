// The sound thread against a fake service on a real (native) thread: requests reach it in
// order and collapse, nothing plays after stop, and a stop that gives up on a service stuck
// longer than its timeout leaves the state alive for the thread (run under the sanitizers:
// a use of freed state fails the run).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recording_form.h"
#include "sound_thread.h"

namespace merit {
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
  bool serviceGone = false;  // the service's destructor ran
  bool threadEnded = false;

  template <class Pred>
  bool waitFor(Pred pred, int ms = 5000) {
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
  ~FakeService() override { stage_->note([&] { stage_->serviceGone = true; }); }
  void load(std::u16string_view path) override {
    stage_->note([&] { stage_->calls.push_back("load " + testing::utf8(path)); });
  }
  void play(std::u16string_view path) override {
    std::unique_lock lock(stage_->m);
    stage_->calls.push_back("play " + testing::utf8(path));
    stage_->inPlay = true;
    stage_->changed.notify_all();
    stage_->changed.wait(lock, [&] { return !stage_->holdPlay; });
    stage_->inPlay = false;
    played_.push_back(std::u16string(path));  // touches the service's own memory after the wait
  }
  void waitForWork() override {
    std::unique_lock lock(stage_->m);
    stage_->changed.wait(lock, [&] { return stage_->woken; });
    stage_->woken = false;
  }
  void wake() override { stage_->note([&] { stage_->woken = true; }); }

 private:
  std::shared_ptr<Stage> stage_;
  std::vector<std::u16string> played_;
};

class NativeLauncher final : public ThreadLauncher {
 public:
  explicit NativeLauncher(std::shared_ptr<Stage> stage) : stage_(std::move(stage)) {}
  bool launch(std::function<void()> body) override {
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

std::unique_ptr<SoundThread> makeThread(const std::shared_ptr<Stage>& stage) {
  return std::make_unique<SoundThread>(std::make_unique<FakeService>(stage),
                                       std::make_unique<NativeLauncher>(stage));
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

TEST(SoundThread, NothingPlaysAfterStop) {
  auto stage = std::make_shared<Stage>();
  auto thread = makeThread(stage);
  ASSERT_TRUE(thread->stop(5000));
  thread->play(u"late");
  thread->load(u"late");
  EXPECT_TRUE(stage->calls.empty());
  EXPECT_TRUE(thread->stop(5000)) << "a second stop is harmless";
}

TEST(SoundThread, AStopThatTimesOutLeavesTheStateToTheStuckThread) {
  auto stage = std::make_shared<Stage>();
  auto thread = makeThread(stage);
  stage->note([&] { stage->holdPlay = true; });
  thread->play(u"stuck");
  ASSERT_TRUE(stage->waitFor([&] { return stage->inPlay; }));
  EXPECT_FALSE(thread->stop(50)) << "the service is stuck longer than the timeout";
  EXPECT_TRUE(thread->busy());
  thread->play(u"after stop");
  thread.reset();  // the program's end: the owner is gone, the thread is still in play()
  EXPECT_FALSE(stage->serviceGone) << "the thread still uses the service";
  stage->note([&] { stage->holdPlay = false; });  // the driver comes back
  ASSERT_TRUE(stage->waitFor([&] { return stage->threadEnded; }));
  EXPECT_TRUE(stage->serviceGone) << "freed by the thread, once it was done";
  EXPECT_EQ(stage->calls, std::vector<std::string>{"play stuck"});
}

}  // namespace
}  // namespace merit
