// A host window's back buffer: its scene rendered at the client area's size, kept between
// paints so that only what changed is rendered again, and copied onto the window a
// rectangle at a time. Let go while nothing is drawn (a window at rest needs none), it is
// made again, and everything rendered into it, at the next frame.
#pragma once

#include <windows.h>

#include "image.h"
#include "scene.h"

namespace exui::win32 {

class BackBuffer {
 public:
  // Renders what changed in the scene since the last call; everything when the client
  // area's size changed. Returns the area rendered, empty when nothing changed or the
  // client area is empty.
  Rect render(Scene& scene, Size clientSize);
  // Copies an area of the buffer onto the device context, at the same place.
  void blit(HDC dc, Rect area) const;
  Rect rect() const { return image_.rect(); }
  // Gives the buffer's memory back; the next render renders everything.
  void release() { image_ = Image(); }

 private:
  Image image_;
};

}  // namespace exui::win32
