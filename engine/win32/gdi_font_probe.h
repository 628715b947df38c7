// The font probe on GDI: installed faces from EnumFontFamiliesEx, glyphs from
// GetGlyphIndicesW (a missing glyph marked, not mapped to the default one).
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "face_choice.h"
#include "win32_handle.h"

namespace exui::win32 {

class GdiFontProbe final : public FontProbe {
 public:
  GdiFontProbe();
  bool installed(const std::u16string& face) override;
  std::vector<bool> glyphs(const std::u16string& face, const std::u16string& text) override;
  std::vector<std::u16string> gb2312Faces() override;

 private:
  HFONT fontFor(const std::u16string& face);

  winapi::UniqueMemoryDc dc_;
  std::map<std::u16string, winapi::UniqueFont> fonts_;
};

}  // namespace exui::win32
