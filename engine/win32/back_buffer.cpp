/*
 * Keeps an image of the client area, redraws its dirty part from the scene and copies that part to
 * a device context. render comes first, and the area it returns is the one to blit.
 */
#include "back_buffer.h"

#include "measurement_setting.h"

namespace exui::win32 {

Rect BackBuffer::render(Scene& scene, Size clientSize) {
  // Returns before takeDirty, so pending changes survive until the window has a size.
  if (clientSize.empty()) return {};
  Rect area = scene.takeDirty();
  if (fullRepaintForMeasurement()) area = Rect{0, 0, clientSize.width, clientSize.height};
  if (image_.size() != clientSize) {
    image_ = Image(clientSize.width, clientSize.height);
    area = image_.rect();
  }
  // Cuts kEverything down to real pixels; blit uses the area's top directly as a row index.
  area = area.intersected(image_.rect());
  if (!area.empty()) scene.render(image_, area);
  return area;
}

void BackBuffer::blit(HDC dc, Rect area) const {
  if (area.empty() || image_.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image_.width;
  info.bmiHeader.biHeight = -image_.height;  // top-down, rows as the image holds them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // With a top-down DIB, the scan lines passed start at the area's top row.
  const uint32_t* firstRow = image_.row(area.top);
  SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(area.width()),
                    static_cast<DWORD>(area.height()), area.left, 0, 0,
                    static_cast<UINT>(area.height()), firstRow, &info, DIB_RGB_COLORS);
}

}  // namespace exui::win32
