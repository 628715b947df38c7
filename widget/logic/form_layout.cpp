/*
 * Works out where the window goes on the screen and how large its client area is. The overloads
 * without a window size use the stored 96-dpi one; the others take the caller's.
 */
#include "form_layout.h"

namespace merit::layout {
namespace {

// In 64 bits, so no screen size can overflow; the division truncates toward zero.
int32_t centred(int32_t screen, int32_t window) {
  // 1920 and 352 give 784; 351 and 352 give 0, not -1.
  return static_cast<int32_t>((int64_t{screen} - window) / 2);
}

}  // namespace

int32_t centredLeft(int32_t screenWidth) { return centred(screenWidth, kWindowWidth); }
int32_t centredTop(int32_t screenHeight) { return centred(screenHeight, kWindowHeight); }
int32_t centredLeft(int32_t screenWidth, int32_t windowWidth) {
  return centred(screenWidth, windowWidth);
}
int32_t centredTop(int32_t screenHeight, int32_t windowHeight) {
  return centred(screenHeight, windowHeight);
}

Extent clientArea(Extent frameAt96) {
  return {kWindowWidth - frameAt96.width, kWindowHeight - frameAt96.height};
}

Extent scaledClientArea(const kit::DeviceScale& scale, Extent client) {
  return {scale.lengthToDevice(client.width), scale.lengthToDevice(client.height)};
}

}  // namespace merit::layout
