// Turns the host window's mouse input into the controls' pointer events: capture on
// press, click only without a drag, and the control that has the pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "image.h"

namespace exui {

class Control;
class Scene;

struct PointerEvent {
  Control* control;
  int32_t event;  // EXUI_EVENT_* number
  int32_t a1, a2, a3, a4;
  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// Mouse events carry the position relative to the control's box in a1/a2 (a3 = a4 = 0);
// the pointer state event carries 1 (came onto the control) or 0 (lost it) in a1.
class PointerTracker {
 public:
  // dragThreshold: the system's drag distance in screen pixels; a press that moves
  // further than it in either direction is a drag and never clicks. The scene gives
  // the controls' boxes.
  PointerTracker(Size dragThreshold, const Scene& scene);

  // `hit` is the scene's hit test at `client`; `screen` is the same point on the screen.
  void leftDown(Control* hit, Point client, Point screen, std::vector<PointerEvent>& out);
  void move(Control* hit, Point client, Point screen, std::vector<PointerEvent>& out);
  // Ends the capture itself; a capture-lost notice that follows is then ignored.
  void leftUp(Control* hit, Point client, Point screen, std::vector<PointerEvent>& out);
  void rightUp(Control* hit, Point client, Point screen, std::vector<PointerEvent>& out);
  void captureLost(std::vector<PointerEvent>& out);
  void pointerLeftWindow(std::vector<PointerEvent>& out);
  void forget(Control* c);  // the control is being destroyed: no more events for it
  bool capturing() const { return captured_ != nullptr; }
  Control* captured() const { return captured_; }

 private:
  void mouseEvent(Control* c, int32_t event, Point client, std::vector<PointerEvent>& out) const;
  void hoverOnto(Control* hit, std::vector<PointerEvent>& out);
  void noteTravel(Point screen);

  Size threshold_;
  const Scene& scene_;
  Control* captured_ = nullptr;  // pressed on, receives moves and the release
  Control* hover_ = nullptr;     // was last told it has the pointer
  Point pressScreen_;
  bool dragged_ = false;
};

}  // namespace exui
