/*
 * Turns mouse input into events appended to the caller's list, from two remembered controls: the
 * one pressed on and the one last told it has the pointer. Until the release, moves go to the
 * pressed control wherever the pointer is, and hover changes wait.
 */
#include "pointer.h"

#include <cstdlib>

#include "exui_abi.h"
#include "scene.h"

namespace exui {

PointerTracker::PointerTracker(Size dragThreshold, const Scene& scene)
    : threshold_(dragThreshold), scene_(scene) {}

void PointerTracker::mouseEvent(Control* c, int32_t event, Point client,
                                std::vector<PointerEvent>& out) const {
  // During a capture the position can be negative or beyond the box.
  const Rect box = scene_.bounds(c);
  out.push_back({c, event, client.x - box.left, client.y - box.top, 0, 0});
}

// Not while captured: a fast drag may briefly outrun the window.
void PointerTracker::hoverOnto(Control* hit, std::vector<PointerEvent>& out) {
  if (hit == hover_) return;
  // The old control hears that it lost the pointer before the new one gains it.
  if (hover_) out.push_back({hover_, EXUI_EVENT_POINTER_STATE, 0, 0, 0, 0});
  if (hit) out.push_back({hit, EXUI_EVENT_POINTER_STATE, 1, 0, 0, 0});
  hover_ = hit;
}

void PointerTracker::noteTravel(Point screen) {
  // Strictly greater: with a threshold of 4, travelling 4 still clicks and 5 drags. Nothing here
  // clears the flag, so moving back does not restore the click.
  if (std::abs(screen.x - pressScreen_.x) > threshold_.width ||
      std::abs(screen.y - pressScreen_.y) > threshold_.height)
    dragged_ = true;
}

void PointerTracker::leftDown(Control* hit, Point client, Point screen,
                              std::vector<PointerEvent>& out) {
  captured_ = nullptr;  // a press while captured (a double-click) starts afresh
  hoverOnto(hit, out);
  if (!hit) return;
  mouseEvent(hit, EXUI_EVENT_LEFT_DOWN, client, out);
  captured_ = hit;
  pressScreen_ = screen;
  dragged_ = false;
}

void PointerTracker::move(Control* hit, Point client, Point screen,
                          std::vector<PointerEvent>& out) {
  if (captured_) {
    noteTravel(screen);
    mouseEvent(captured_, EXUI_EVENT_POINTER_MOVED, client, out);
    return;
  }
  hoverOnto(hit, out);
  if (hit) mouseEvent(hit, EXUI_EVENT_POINTER_MOVED, client, out);
}

void PointerTracker::leftUp(Control* hit, Point client, Point screen,
                            std::vector<PointerEvent>& out) {
  Control* pressed = captured_;
  captured_ = nullptr;
  if (pressed) {
    // The release itself may be the first point past the threshold.
    noteTravel(screen);
    mouseEvent(pressed, EXUI_EVENT_LEFT_UP, client, out);
    if (hit == pressed && !dragged_) mouseEvent(pressed, EXUI_EVENT_CLICK, client, out);
  } else if (hit) {
    mouseEvent(hit, EXUI_EVENT_LEFT_UP, client, out);
  }
  hoverOnto(hit, out);
}

void PointerTracker::rightUp(Control* hit, Point client, Point,
                             std::vector<PointerEvent>& out) {
  if (hit) mouseEvent(hit, EXUI_EVENT_RIGHT_BUTTON, client, out);
}

void PointerTracker::captureLost(std::vector<PointerEvent>& out) {
  if (!captured_) return;
  out.push_back({captured_, EXUI_EVENT_POINTER_STATE, 0, 0, 0, 0});
  // The control has just been told 0, so forgetting it here lets the next move onto it send 1
  // again.
  if (hover_ == captured_) hover_ = nullptr;
  captured_ = nullptr;
}

void PointerTracker::pointerLeftWindow(std::vector<PointerEvent>& out) {
  // The hover state stays as it is until the capture ends.
  if (captured_) return;
  hoverOnto(nullptr, out);
}

void PointerTracker::forget(Control* c) {
  if (captured_ == c) captured_ = nullptr;
  if (hover_ == c) hover_ = nullptr;
}

}  // namespace exui
