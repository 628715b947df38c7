// Text coverage from GDI: the text drawn antialiased (greyscale) in its font, white on
// black into a 32-bit DIB, one channel read back as coverage.
#pragma once

#include <windows.h>

#include <map>
#include <utility>

#include "text_rasterizer.h"
#include "win32_handle.h"

namespace exui::win32 {

class GdiTextRasterizer final : public TextRasterizer {
 public:
  Mask render(const std::u16string& text, const FontSpec& font) override;

 private:
  HFONT fontFor(const FontSpec& font);

  std::map<std::pair<std::u16string, std::pair<int32_t, uint32_t>>, winapi::UniqueFont> fonts_;
};

}  // namespace exui::win32
