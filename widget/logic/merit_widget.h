// The widget's handlers: the knock, the swing and float ticks, dragging by the fish, the
// popup menu with auto merit and exit. Each runs a short fixed sequence of reads and writes
// on the form, in the order the form's behaviour depends on.
#pragma once

#include <cstdint>

#include "event_dispatch.h"
#include "merit_form.h"

namespace merit {

// The program state; all zero at start and kept for the run only.
struct MeritState {
  int32_t meritCount = 0;
  int32_t dragging = 0;      // 1 while a drag is under way
  double dragOffsetX = 0.0;  // window left minus the pointer's x at the press
  double dragOffsetY = 0.0;
};

class MeritWidget {
 public:
  explicit MeritWidget(MeritForm& form, MeritState state = {}) : form_(form), state_(state) {}
  MeritWidget(const MeritWidget&) = delete;
  MeritWidget& operator=(const MeritWidget&) = delete;

  // MeritWindow's created notification: nothing to do.
  void created() {}

  void knock();
  void swingTick();
  void floatTick();
  void autoMeritTick();
  void timerTick(TimerName timer);

  // Events of 图片框_木鱼.
  void fishLeftDown();
  void fishPointerMoved();
  void fishLeftUp();
  void fishPointerState(int32_t a1);
  void fishRightButton();
  // Binds the handlers above (and the knock on a click) to the fish's event numbers.
  void bindFishEvents(kit::EventDispatch& dispatch, const void* fishControl);

  // The popup 菜单 with its top-left corner at `at` (the pointer, or the fish's centre
  // when opened from the keyboard), then the chosen item.
  void openMenu(ScreenPoint at);
  void chooseMenuItem(int32_t command);

  const MeritState& state() const { return state_; }

 private:
  MeritForm& form_;
  MeritState state_;
};

}  // namespace merit
