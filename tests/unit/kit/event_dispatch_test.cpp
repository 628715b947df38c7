/*
 * Checks EventDispatch, which finds a handler by control and event number and calls it with the
 * four arguments of the event. Handlers made by record() write their name and arguments to calls,
 * so each test can compare what ran, and in which order, with a list. The last two tests cover
 * handlers that use the dispatcher while they run: one replaces itself, the other dispatches a
 * second event.
 */
#include "event_dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using kit::EventDispatch;

class EventDispatchTest : public ::testing::Test {
 protected:
  // The handler keeps a copy of the name but only a pointer to the fixture, so it may not be
  // called after the test has ended.
  EventDispatch::Handler record(std::string name) {
    return [this, name](int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
      calls.push_back(name + "(" + std::to_string(a1) + "," + std::to_string(a2) + "," +
                      std::to_string(a3) + "," + std::to_string(a4) + ")");
    };
  }

  // Only the addresses serve as keys; the values are never read.
  int fish = 0, stick = 0, window = 0;  // stand-ins for the engine's control handles
  EventDispatch dispatch;
  std::vector<std::string> calls;
};

TEST_F(EventDispatchTest, RoutesByControlAndEventNumberWithArguments) {
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 2, record("fishDown"));
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 9, record("fishState"));
  dispatch.bind(&stick, EventDispatch::CodeBase::Control, 2, record("stickDown"));
  dispatch.bind(&window, EventDispatch::CodeBase::Window, 2, record("windowDown"));

  EXPECT_EQ(dispatch.dispatch(&fish, 662, 1, 2, 3, 4), 0);
  EXPECT_EQ(dispatch.dispatch(&fish, 669, 0, -1, 7, 8), 0);
  EXPECT_EQ(dispatch.dispatch(&stick, 662, 5, 6, 7, 8), 0);
  // A window's codes count from 649, so 651 is event 2, the number that 662 gives for the controls
  // above.
  EXPECT_EQ(dispatch.dispatch(&window, 651, 9, 9, 9, 9), 0);
  // Nothing is bound to 13. Counted from 660 this would be event 2 and would wrongly call
  // windowDown a second time.
  EXPECT_EQ(dispatch.dispatch(&window, 662, 9, 9, 9, 9), 0);  // event 13 on the window

  EXPECT_EQ(calls, (std::vector<std::string>{"fishDown(1,2,3,4)", "fishState(0,-1,7,8)",
                                             "stickDown(5,6,7,8)", "windowDown(9,9,9,9)"}));
}

TEST_F(EventDispatchTest, IgnoresUnknownAndDroppedAndReturnsZero) {
  int other = 0;
  // Event 40 would need code 700, which is dropped, so this handler can't be reached although it
  // is bound.
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 40, record("fish40"));
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 0, {});
  // In order: a control with nothing bound, a dropped code, an event number without a handler, and
  // an empty handler.
  const std::array<std::pair<const void*, int32_t>, 4> events = {
      {{&other, 660}, {&fish, 700}, {&fish, 661}, {&fish, 660}}};
  for (const auto& [control, code] : events)
    EXPECT_EQ(dispatch.dispatch(control, code, 1, 1, 1, 1), 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatchTest, RebindingReplacesTheHandler) {
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 0, record("first"));
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 0, record("second"));
  dispatch.dispatch(&fish, 660, 0, 0, 0, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"second(0,0,0,0)"});
}

TEST_F(EventDispatchTest, HandlerThatRebindsItselfRunsToItsEndWithWhatItHolds) {
  // What the handler holds is gone once the handler is destroyed: it must not be while
  // the handler still runs.
  struct Held {
    std::vector<std::string>* log;
    // Logging from the destructor shows when the last copy of the handler lets go of what it
    // captured.
    ~Held() { log->push_back("released"); }
  };
  // Shared, so copying the handler makes no second Held and "released" is logged once.
  std::shared_ptr<Held> held(new Held{&calls});
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 0,
                [this, held](int32_t, int32_t, int32_t, int32_t) {
                  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 0, record("next"));
                  // Reads the captured pointer after the rebinding, when the dispatcher's table no
                  // longer holds this handler.
                  held->log->push_back("first ends");
                });
  // Gives up the test's own share; otherwise Held would outlive both dispatches and "released"
  // would be missing from the list.
  held.reset();
  dispatch.dispatch(&fish, 660, 0, 0, 0, 0);
  dispatch.dispatch(&fish, 660, 0, 0, 0, 0);
  // "released" comes after "first ends" and before "next": the old handler lives until it returns,
  // but no longer than the start of the next one.
  EXPECT_EQ(calls, (std::vector<std::string>{"first ends", "released", "next(0,0,0,0)"}));
}

TEST_F(EventDispatchTest, HandlerMayDispatchAgainFromANestedLoop) {
  // The popup's loop delivers more events while the right-button handler runs.
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 1,
                [this](int32_t, int32_t, int32_t, int32_t) {
                  // The inner event must run at once, inside the outer handler, and not wait for
                  // it to return; that is why click comes before popupClosed.
                  dispatch.dispatch(&fish, 660, 0, 0, 0, 0);
                  calls.push_back("popupClosed");
                });
  dispatch.bind(&fish, EventDispatch::CodeBase::Control, 0, record("click"));
  dispatch.dispatch(&fish, 661, 0, 0, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"click(0,0,0,0)", "popupClosed"}));
}

}  // namespace
