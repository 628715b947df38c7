// Text coverage from GDI: the text drawn antialiased (greyscale) in its font, white on
// black into a 32-bit DIB, one channel read back as coverage. A face that is missing or
// lacks the text's glyphs gives way to one that has them, at the same size and style.
#pragma once

#include <windows.h>

#include <map>
#include <tuple>

#include "face_choice.h"
#include "gdi_font_probe.h"
#include "text_rasterizer.h"
#include "win32_handle.h"

namespace exui::win32 {

class GdiTextRasterizer final : public TextRasterizer {
 public:
  Mask render(const std::u16string& text, const FontSpec& font) override;

 private:
  HFONT fontFor(const FontSpec& font);

  GdiFontProbe probe_;
  FaceChoice faces_{probe_};
  std::map<std::tuple<std::u16string, int32_t, uint32_t, int32_t>, winapi::UniqueFont> fonts_;
};

}  // namespace exui::win32
