// Which installed face draws a label: its own where it has the text's glyphs, else the
// first common CJK UI face that has them, else any face listed for GB2312. Asked of a
// probe (GDI in the engine, a fake in the tests); each face and text is decided once.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exui {

class FontProbe {
 public:
  virtual ~FontProbe() = default;
  // An empty face stands for the system's, which is always there.
  virtual bool installed(const std::u16string& face) = 0;
  // The installed face has a glyph for every character of text.
  virtual bool hasGlyphs(const std::u16string& face, const std::u16string& text) = 0;
  // The faces the system lists for the GB2312 character set, in its order.
  virtual std::vector<std::u16string> gb2312Faces() = 0;
};

// In the order they are tried: Windows' own CJK UI faces first, then the common free ones.
inline constexpr std::array<std::u16string_view, 10> kCjkFallbackFaces{
    u"Microsoft YaHei UI", u"Microsoft YaHei", u"DengXian",         u"SimHei",
    u"SimSun",             u"Noto Sans CJK SC", u"Source Han Sans SC", u"WenQuanYi Micro Hei",
    u"WenQuanYi Zen Hei",  u"Droid Sans Fallback"};

class FaceChoice {
 public:
  explicit FaceChoice(FontProbe& probe) : probe_(probe) {}

  // The face to draw text in, asked for `requested`. When no face has every glyph, the
  // requested one: nothing draws better.
  const std::u16string& faceFor(const std::u16string& requested, const std::u16string& text);

 private:
  std::u16string decide(const std::u16string& requested, const std::u16string& text);

  // Counter texts are new at every knock: the decisions kept are bounded.
  static constexpr size_t kMaxDecisions = 64;
  FontProbe& probe_;
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> decided_;
};

}  // namespace exui
