// Which installed face draws a label: its own where it has the text's glyphs, else the
// first common CJK UI face that has them, else any face listed for GB2312. Asked of a
// probe (GDI in the engine, a fake in the tests). What the probe answers is kept: whether
// each face is installed, which characters it has glyphs for, the GB2312 faces (listed
// once); and each decision is kept for its face and set of characters, so a new count of
// the same digits asks nothing, and a new digit asks only about that digit.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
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
  // For each character of text, whether the installed face has a glyph for it.
  virtual std::vector<bool> glyphs(const std::u16string& face, const std::u16string& text) = 0;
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
  struct Face {
    std::optional<bool> installed;  // asked only where it matters
    std::map<char16_t, bool> glyphs;  // the characters asked about so far
  };
  std::u16string decide(const std::u16string& requested, const std::u16string& characters);
  // The face has glyphs for all of `characters` (distinct, sorted); only characters not
  // asked about before go to the probe. A listed face is installed, so not asked.
  bool covers(const std::u16string& name, const std::u16string& characters, bool mustBeInstalled);

  FontProbe& probe_;
  std::map<std::u16string, Face> faces_;
  std::optional<std::vector<std::u16string>> gb2312_;
  // Keyed by the requested face and the text's distinct characters. Bounded, though the
  // sets a counter's texts make are few.
  static constexpr size_t kMaxDecisions = 256;
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> decided_;
};

}  // namespace exui
