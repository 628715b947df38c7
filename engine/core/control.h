// What the scene keeps per control. Internal to the core: users hold Control* only.
#pragma once

#include "ink_picture.h"
#include "scene.h"

namespace exui {

class Control {
 public:
  explicit Control(ControlSettings s) : settings(std::move(s)) {}

  ControlSettings settings;  // bounds is the current box
  // Pictures: the fitted place inside the box (relative to its top-left), the picture
  // scaled to it (kept as its ink box only), and the part with ink that a press finds.
  Rect fitted;
  InkPicture scaled;
  Rect scaledVisibleInk;
  // Labels: the rendered text, valid while maskFresh.
  Mask mask;
  bool maskFresh = false;
};

}  // namespace exui
