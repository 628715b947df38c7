/*
 * Looks a picture up among the module's resources and returns a view of its bytes, with nothing
 * copied or to free.
 */
#include "picture_resource.h"

#include "resource_ids.h"

namespace merit::win32 {

PictureBytes pictureResource(HINSTANCE instance, layout::Picture picture) {
  if (picture == layout::Picture::None) return {};
  // Any value but None and Fish gets the stick, so a new picture needs its own case.
  const int id = picture == layout::Picture::Fish ? IDR_WOODEN_FISH_PNG : IDR_STICK_PNG;
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  if (!loaded) return {};
  return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(instance, found)};
}

}  // namespace merit::win32
