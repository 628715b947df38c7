/*
 * Checks which font face is chosen for a text, and how few questions that costs. A fake probe
 * answers from a table of faces and their characters, and counts and logs what it is asked. The
 * first test looks at the choice itself; the others keep one chooser over many texts, so that its
 * remembered answers show as a call count that stops growing.
 */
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
    // The empty name, the system's face, counts as installed, yet it has no entry in the table, so
    // all its glyph answers are no.
    return face.empty() || faces_.count(face) != 0;
  }
  std::vector<bool> glyphs(const std::u16string& face, const std::u16string& text) override {
    ++calls;
    asked.push_back(face + u":" + text);
    std::vector<bool> has(text.size(), false);
    auto found = faces_.find(face);
    if (found == faces_.end()) return has;
    for (size_t i = 0; i < text.size(); ++i)
      has[i] = found->second.find(text[i]) != std::u16string::npos;
    return has;
  }
  std::vector<std::u16string> gb2312Faces() override {
    ++calls;
    ++listings;
    return gb2312_;
  }
  int calls = 0;
  int listings = 0;
  std::vector<std::u16string> asked;  // "face:characters" of each glyph question

 private:
  std::map<std::u16string, std::u16string> faces_;
  std::vector<std::u16string> gb2312_;
};

// A face with these characters can show a count but not the Chinese label before it, which is what
// forces a fallback.
constexpr char16_t kLatin[] = u" +0123456789";
constexpr char16_t kCjk[] = u"今日功德： +0123456789";

// The order under test: the requested face, then the built-in list in its own order, then the
// system's GB2312 faces. A face is passed over when it lacks a glyph of the text, not merely when
// it is missing. If none fits, the requested name comes back unchanged.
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
    // A new probe and chooser for each row, so no answer remembered from one set of faces leaks
    // into the next.
    FakeProbe probe(c.installed, c.gb2312);
    FaceChoice choice(probe);
    // The row is picked out by its name, so renaming it in the table would make it ask for the
    // wrong face.
    const std::u16string requested = std::string(c.name) == "the system's face" ? u"" : yahei;
    EXPECT_EQ(choice.faceFor(requested, c.text), c.chosen) << c.name;
  }
}

// The label followed by the count's digits: 11 adds no character that 1 did not have, while 2 adds
// one.
std::u16string counter(int count) {
  std::u16string text = u"今日功德：";
  for (char c : std::to_string(count)) text.push_back(static_cast<char16_t>(c));
  return text;
}

TEST(FaceChoice, EachFaceIsAskedOncePerCharacterAndANewCountDecidesNothingNew) {
  FakeProbe probe({{u"WenQuanYi Micro Hei", kCjk}}, {});
  FaceChoice choice(probe);
  EXPECT_EQ(choice.faceFor(u"微软雅黑", counter(1)), u"WenQuanYi Micro Hei");
  const int asked = probe.calls;
  EXPECT_GT(asked, 0);
  EXPECT_EQ(choice.faceFor(u"微软雅黑", counter(1)), u"WenQuanYi Micro Hei");
  EXPECT_EQ(choice.faceFor(u"微软雅黑", counter(11)), u"WenQuanYi Micro Hei");  // the same set
  EXPECT_EQ(probe.calls, asked);
  // A new digit is asked about alone, of the face chosen; the faces passed over are
  // known not to be installed.
  probe.asked.clear();
  EXPECT_EQ(choice.faceFor(u"微软雅黑", counter(2)), u"WenQuanYi Micro Hei");
  EXPECT_EQ(probe.asked, (std::vector<std::u16string>{u"WenQuanYi Micro Hei:2"}));
  // One call more in all, so the chosen face is not even checked again for being installed.
  EXPECT_EQ(probe.calls, asked + 1);
  for (int digit = 0; digit <= 9; ++digit) choice.faceFor(u"微软雅黑", counter(digit));
  // Every digit known: the counts of a long run ask nothing more.
  const int warmed = probe.calls;
  // These counts are made of the ten digits already asked about, so any further call would mean
  // the answers were tied to whole texts.
  for (int count = 10; count < 2000; ++count) {
    ASSERT_EQ(choice.faceFor(u"微软雅黑", counter(count)), u"WenQuanYi Micro Hei") << count;
  }
  EXPECT_EQ(probe.calls, warmed);
}

// Listing the system's faces is remembered apart from the glyph answers: new digits, and even a
// character that no face has, must not cause a second listing. Tahoma comes first in the list but
// lacks the label's characters, so Some Song is chosen.
TEST(FaceChoice, TheSystemsFacesAreListedOnceWhenNoListedFaceFits) {
  FakeProbe probe({{u"Some Song", kCjk}, {u"Tahoma", kLatin}}, {u"Tahoma", u"Some Song"});
  FaceChoice choice(probe);
  for (int count = 0; count < 300; ++count) {
    ASSERT_EQ(choice.faceFor(u"微软雅黑", counter(count)), u"Some Song") << count;
  }
  EXPECT_EQ(probe.listings, 1);
  // Nothing has the glyphs: the same one listing still.
  EXPECT_EQ(choice.faceFor(u"微软雅黑", u"\u2603"), u"微软雅黑");
  EXPECT_EQ(probe.listings, 1);
}

}  // namespace
}  // namespace exui
