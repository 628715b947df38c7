#include "face_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace exui {
namespace {

// Installed faces and the characters each has glyphs for.
class FakeProbe : public FontProbe {
 public:
  FakeProbe(std::map<std::u16string, std::u16string> faces, std::vector<std::u16string> gb2312)
      : faces_(std::move(faces)), gb2312_(std::move(gb2312)) {}

  bool installed(const std::u16string& face) override {
    ++calls;
    return face.empty() || faces_.count(face) != 0;
  }
  bool hasGlyphs(const std::u16string& face, const std::u16string& text) override {
    ++calls;
    auto found = faces_.find(face);
    if (found == faces_.end()) return false;
    for (char16_t c : text)
      if (found->second.find(c) == std::u16string::npos) return false;
    return true;
  }
  std::vector<std::u16string> gb2312Faces() override {
    ++calls;
    return gb2312_;
  }
  int calls = 0;

 private:
  std::map<std::u16string, std::u16string> faces_;
  std::vector<std::u16string> gb2312_;
};

constexpr char16_t kLatin[] = u" +0123456789";
constexpr char16_t kCjk[] = u"今日功德： +0123456789";

TEST(FaceChoice, RequestedFaceWinsWhereItHasTheGlyphsElseTheFirstFaceThatHasThem) {
  const std::u16string yahei = u"微软雅黑";
  const struct {
    const char* name;
    std::map<std::u16string, std::u16string> installed;
    std::vector<std::u16string> gb2312;
    std::u16string text, chosen;
  } cases[] = {
      {"requested present", {{yahei, kCjk}, {u"SimSun", kCjk}}, {}, u"功德 +1", yahei},
      {"requested missing: first listed face installed",
       {{u"WenQuanYi Zen Hei", kCjk}, {u"WenQuanYi Micro Hei", kCjk}, {u"SimSun", kCjk}},
       {},
       u"今日功德：19",
       u"SimSun"},
      {"requested lacks the glyphs: listed faces without them are passed over",
       {{yahei, kLatin}, {u"Microsoft YaHei UI", kLatin}, {u"Noto Sans CJK SC", kCjk}},
       {},
       u"功德 +1",
       u"Noto Sans CJK SC"},
      {"requested lacks none of a Latin text", {{yahei, kLatin}, {u"SimHei", kCjk}}, {},
       u"+1", yahei},
      {"none listed: the first GB2312 face with the glyphs",
       {{u"AR PL UMing", kLatin}, {u"Some Song", kCjk}, {u"Other Hei", kCjk}},
       {u"AR PL UMing", u"Some Song", u"Other Hei"},
       u"功德 +1",
       u"Some Song"},
      {"no face has them: the requested one", {{u"Tahoma", kLatin}}, {u"Tahoma"}, u"功德 +1",
       yahei},
      {"the system's face", {{u"SimSun", kCjk}}, {}, u"功德", u"SimSun"},
  };
  for (const auto& c : cases) {
    FakeProbe probe(c.installed, c.gb2312);
    FaceChoice choice(probe);
    const std::u16string requested = std::string(c.name) == "the system's face" ? u"" : yahei;
    EXPECT_EQ(choice.faceFor(requested, c.text), c.chosen) << c.name;
  }
}

TEST(FaceChoice, DecidesOncePerFaceAndText) {
  FakeProbe probe({{u"WenQuanYi Micro Hei", kCjk}}, {});
  FaceChoice choice(probe);
  EXPECT_EQ(choice.faceFor(u"微软雅黑", u"今日功德：1"), u"WenQuanYi Micro Hei");
  const int asked = probe.calls;
  EXPECT_GT(asked, 0);
  EXPECT_EQ(choice.faceFor(u"微软雅黑", u"今日功德：1"), u"WenQuanYi Micro Hei");
  EXPECT_EQ(probe.calls, asked);
  choice.faceFor(u"微软雅黑", u"今日功德：2");  // another text is decided anew
  EXPECT_GT(probe.calls, asked);
  // Many texts later the answers are still right.
  for (int i = 0; i < 200; ++i) {
    const std::u16string text = u"今日功德：" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    EXPECT_EQ(choice.faceFor(u"微软雅黑", text), u"WenQuanYi Micro Hei");
  }
}

}  // namespace
}  // namespace exui
