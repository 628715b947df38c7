// The form's pictures: PNG files linked into the program as RT_RCDATA resources.
#pragma once

#include <windows.h>

#include <cstdint>

#include "form_layout.h"

namespace merit::win32 {

struct PictureBytes {
  const uint8_t* data = nullptr;  // in the module's image: valid while it is loaded
  uint32_t size = 0;
};

// Nothing for Picture::None or a missing resource.
PictureBytes pictureResource(HINSTANCE instance, layout::Picture picture);

}  // namespace merit::win32
