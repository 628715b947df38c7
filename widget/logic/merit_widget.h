// The widget's handlers: the knock, the swing and float ticks, dragging by the fish, the
// popup menu with auto merit and exit. Each runs a short fixed sequence of reads and writes
// on the form, in the order the form's behaviour depends on.
#pragma once

#include <cstdint>

#include "event_dispatch.h"
#include "merit_form.h"

namespace merit {

class MeritWidget {
 public:
  explicit MeritWidget(MeritForm& form) : form_(form) {}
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

  void chooseMenuItem(int32_t command);

  int32_t meritCount() const { return meritCount_; }
  int32_t dragging() const { return dragging_; }
  double dragOffsetX() const { return dragOffsetX_; }
  double dragOffsetY() const { return dragOffsetY_; }

 private:
  MeritForm& form_;
  int32_t meritCount_ = 0;
  int32_t dragging_ = 0;
  double dragOffsetX_ = 0.0;
  double dragOffsetY_ = 0.0;
};

}  // namespace merit
