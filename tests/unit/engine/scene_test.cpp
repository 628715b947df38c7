#include <gtest/gtest.h>

#include <functional>

#include "fake_rasterizer.h"
#include "png_decode.h"
#include "png_writer.h"
#include "scene.h"

namespace exui {
namespace {

constexpr uint32_t kFace = 0xFFF0F0F0u;

Image solid(int32_t w, int32_t h, uint32_t argb) { return Image(w, h, argb); }

ControlSettings picture(Rect box, Image img, int32_t angle = 0) {
  ControlSettings s;
  s.kind = ControlKind::PictureBox;
  s.bounds = box;
  s.picture = std::move(img);
  s.angle = angle;
  return s;
}

ControlSettings windowControl(Rect box) {
  ControlSettings s;
  s.bounds = box;
  return s;
}

ControlSettings label(Rect box, std::u16string text, int32_t transparency = 255) {
  ControlSettings s;
  s.kind = ControlKind::Label;
  s.bounds = box;
  s.text = std::move(text);
  s.transparency = transparency;
  s.textColor = 0xFE000000u;
  return s;
}

// A small version of the program's window: a window control, a fish, a stick over it
// and two labels, one of them invisible.
struct SceneFixture : testing::Test {
  FakeRasterizer text;
  Scene scene{text, kFace};
  Control* window = scene.add(windowControl(Rect::at({2, 2}, {6, 6})));
  Control* fish = scene.add(picture(Rect::at({30, 20}, {20, 16}), solid(40, 24, 0xFF8B5A2Bu)));
  Control* stick = scene.add(picture(Rect::at({4, 6}, {30, 30}), solid(10, 2, 0xFF202020u), -20));
  Control* plusOne = scene.add(label(Rect::at({32, 12}, {16, 12}), u"+1", 0));
  Control* counter = scene.add(label(Rect::at({20, 40}, {40, 12}), u"n: 0"));

  void SetUp() override { scene.takeDirty(); }

  Image full() {
    Image img(64, 56);
    scene.render(img, img.rect());
    return img;
  }
};

struct NoChange {
  const char* name;
  std::function<void(SceneFixture&)> write;
};

class SameValueTest : public SceneFixture, public testing::WithParamInterface<NoChange> {};

TEST_P(SameValueTest, LeavesNothingDirty) {
  GetParam().write(*this);
  EXPECT_TRUE(scene.takeDirty().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SameValueTest,
    testing::Values(
        NoChange{"transparency", [](SceneFixture& f) { f.scene.setTransparency(f.fish, 255); }},
        NoChange{"clampedTransparency", [](SceneFixture& f) { f.scene.setTransparency(f.fish, 900); }},
        NoChange{"angle", [](SceneFixture& f) { f.scene.setAngle(f.stick, -20); }},
        NoChange{"bounds", [](SceneFixture& f) { f.scene.setBounds(f.fish, Rect::at({30, 20}, {20, 16})); }},
        NoChange{"title", [](SceneFixture& f) { f.scene.setTitle(f.counter, "", u"n: 0"); }},
        NoChange{"background", [](SceneFixture& f) { f.scene.setBackground(kFace); }},
        // Invisible before and after.
        NoChange{"invisibleLabelText", [](SceneFixture& f) { f.scene.setTitle(f.plusOne, "x", u"+2"); }},
        NoChange{"invisibleLabelMove", [](SceneFixture& f) { f.scene.setBounds(f.plusOne, Rect::at({0, 0}, {9, 9})); }},
        NoChange{"zeroTransparencyAgain", [](SceneFixture& f) { f.scene.setTransparency(f.plusOne, -5); }},
        NoChange{"windowMove", [](SceneFixture& f) { f.scene.setBounds(f.window, Rect::at({9, 9}, {6, 6})); }},
        NoChange{"transparentPictureTurn",
                 [](SceneFixture& f) {
                   Control* ghost = f.scene.add(picture(Rect::at({0, 0}, {8, 8}), solid(8, 8, 0)));
                   f.scene.setAngle(ghost, 45);
                 }},
        NoChange{"labelAngle", [](SceneFixture& f) { f.scene.setAngle(f.counter, 30); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneFixture, TakeDirtyEmptiesIt) {
  scene.setAngle(stick, -50);
  EXPECT_FALSE(scene.takeDirty().empty());
  EXPECT_TRUE(scene.takeDirty().empty());
}

struct Change {
  const char* name;
  std::function<void(SceneFixture&)> write;
  std::function<Rect(SceneFixture&)> dirty;
};

class ChangeTest : public SceneFixture, public testing::WithParamInterface<Change> {};

// Whatever changes, the dirty area is the union of the old and new boxes, and repainting
// just that area gives the same picture as repainting everything.
TEST_P(ChangeTest, DirtiesOldAndNewBoxesAndRepaintMatchesFullRender) {
  Image incremental = full();
  const Rect expected = GetParam().dirty(*this);
  GetParam().write(*this);
  const Rect dirty = scene.takeDirty();
  EXPECT_EQ(dirty, expected);
  scene.render(incremental, dirty);
  EXPECT_EQ(incremental.pixels, full().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ChangeTest,
    testing::Values(
        Change{"angle", [](SceneFixture& f) { f.scene.setAngle(f.stick, -50); },
               [](SceneFixture& f) { return f.scene.bounds(f.stick); }},
        Change{"move", [](SceneFixture& f) { f.scene.setBounds(f.fish, Rect::at({40, 30}, {20, 16})); },
               [](SceneFixture&) { return Rect{30, 20, 60, 46}; }},
        Change{"resize", [](SceneFixture& f) { f.scene.setBounds(f.fish, Rect::at({30, 20}, {10, 30})); },
               [](SceneFixture&) { return Rect{30, 20, 50, 50}; }},
        Change{"fadeIn", [](SceneFixture& f) { f.scene.setTransparency(f.plusOne, 128); },
               [](SceneFixture& f) { return f.scene.bounds(f.plusOne); }},
        Change{"fadeOutAndRise",
               [](SceneFixture& f) {
                 f.scene.setTransparency(f.counter, 0);
                 f.scene.setBounds(f.counter, Rect::at({20, 30}, {40, 12}));
               },
               [](SceneFixture&) { return Rect::at({20, 40}, {40, 12}); }},
        Change{"text", [](SceneFixture& f) { f.scene.setTitle(f.counter, "n: 1", u"n: 1"); },
               [](SceneFixture& f) { return f.scene.bounds(f.counter); }},
        Change{"twoControls",
               [](SceneFixture& f) {
                 f.scene.setAngle(f.stick, 10);
                 f.scene.setTransparency(f.counter, 100);
               },
               [](SceneFixture& f) { return f.scene.bounds(f.stick).united(f.scene.bounds(f.counter)); }},
        Change{"textDpi", [](SceneFixture& f) { f.scene.setTextDpi(144); },
               [](SceneFixture& f) { return f.scene.bounds(f.counter); }},
        Change{"remove", [](SceneFixture& f) { f.scene.remove(f.stick); },
               [](SceneFixture& f) { return f.scene.bounds(f.stick); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneFixture, LabelsAreDrawnAgainAtANewTextDpiOnly) {
  full();
  const int before = text.calls;
  EXPECT_EQ(text.lastFont.dpi, 96);
  scene.setTextDpi(96);
  full();
  EXPECT_EQ(text.calls, before);
  scene.setTextDpi(192);
  full();
  EXPECT_EQ(text.calls, before + 1);  // the visible counter; the "+1" when it shows
  EXPECT_EQ(text.lastFont.dpi, 192);
}

TEST_F(SceneFixture, BackgroundChangeDirtiesEverything) {
  scene.setBackground(0xFF000000u);
  EXPECT_EQ(scene.takeDirty(), Scene::kEverything);
}

TEST_F(SceneFixture, LabelsTakeTheSchemesTextColourWhereTheirOwnWouldNotRead) {
  // The counter's text: a solid block from (20 + 4, 40) on, 32 x 12.
  const auto textPixel = [&] { return full().at(30, 46); };
  EXPECT_EQ(textPixel(), 0xFF010101u);  // the stored black (alpha 254) on the light face
  EXPECT_FALSE(scene.setSystemColours({kFace, 0xFF000000u, false}));
  EXPECT_TRUE(scene.takeDirty().empty());
  EXPECT_TRUE(scene.setSystemColours({0xFF000000u, 0xFFFFFFFFu, false}));  // a dark scheme
  EXPECT_EQ(scene.takeDirty(), Scene::kEverything);
  EXPECT_EQ(textPixel(), 0xFFFEFEFEu);
  EXPECT_EQ(full().at(2, 50), 0xFF000000u);  // on the scheme's background
  scene.setSystemColours({kFace, 0xFF0000FFu, true});  // high contrast: its text colour
  EXPECT_EQ(textPixel(), 0xFF0101FFu);
}

TEST_F(SceneFixture, RenderStaysInsideAreaAndControlBoxes) {
  Image img(64, 56, 0x12345678u);
  const Rect area{0, 0, 40, 30};
  scene.render(img, area);
  for (int32_t y = 0; y < 56; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const uint32_t p = img.at(x, y);
      const bool inPictureBox = scene.bounds(fish).contains({x, y}) || scene.bounds(stick).contains({x, y});
      if (!area.contains({x, y})) {
        ASSERT_EQ(p, 0x12345678u);
      } else if (!inPictureBox) {
        ASSERT_EQ(p, kFace);
      }
    }
}

TEST_F(SceneFixture, PictureIsFittedAndDrawnInCreationOrder) {
  // 40 x 24 into 20 x 16: 20 x 12, two rows free above and below.
  EXPECT_EQ(scene.pictureRect(fish), Rect::at({30, 22}, {20, 12}));
  const Image img = full();
  EXPECT_EQ(img.at(45, 21), kFace);
  EXPECT_EQ(img.at(48, 23), 0xFF8B5A2Bu);
  // Where the stick's box overlaps the fish's, the stick is drawn on top.
  scene.setAngle(stick, 0);
  scene.setBounds(stick, Rect::at({25, 10}, {30, 30}));  // 10 x 2 fitted to 30 x 6 at y 22
  EXPECT_EQ(full().at(40, 23), 0xFF202020u);
}

TEST_F(SceneFixture, LabelTextIsRenderedOnceAndCentred) {
  Image img = full();
  EXPECT_EQ(text.calls, 1);  // the invisible label is never rendered
  // "n: 0" is 32 x 12 in a 40 x 12 box: 4 px margins left and right.
  EXPECT_EQ(img.at(23, 45), kFace);
  EXPECT_EQ(img.at(24, 45), 0xFF010101u);
  EXPECT_EQ(img.at(55, 45), 0xFF010101u);
  EXPECT_EQ(img.at(56, 45), kFace);
  scene.render(img, img.rect());
  scene.setTitle(counter, "other bytes", u"n: 0");
  EXPECT_TRUE(scene.takeDirty().empty());
  EXPECT_EQ(scene.title(counter), "other bytes");
  scene.render(img, img.rect());
  EXPECT_EQ(text.calls, 1);
  scene.setTitle(counter, "n: 12", u"n: 12");
  scene.render(img, img.rect());
  EXPECT_EQ(text.calls, 2);
}

TEST_F(SceneFixture, TransparencyIsClampedAndMultiplies) {
  scene.setTransparency(fish, 1000);
  EXPECT_EQ(scene.transparency(fish), 255);
  scene.setTransparency(fish, -1);
  EXPECT_EQ(scene.transparency(fish), 0);
  EXPECT_EQ(full().at(40, 28), kFace);
}

}  // namespace
}  // namespace exui

namespace exui {
namespace {

// A picture given with its PNG lets go of the full-size copy, and a box that changes size
// decodes it again: it draws exactly as a picture that kept its full size.
TEST(PictureFromPng, ResizedBoxDrawsAsIfTheFullSizeWereKept) {
  std::vector<uint32_t> argb;
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 40; ++x) argb.push_back(0xFF000000u | (x * 6u << 16) | (y * 8u));
  const std::vector<uint8_t> png = encodePng(rgbaPicture(40, 30, argb));
  ASSERT_FALSE(png.empty());
  Image full = decodePng(png.data(), png.size()).image;

  FakeRasterizer text;
  Scene kept(text, kFace), reloaded(text, kFace);
  Control* a = kept.add(picture({0, 0, 20, 20}, full, -20));
  ControlSettings s = picture({0, 0, 20, 20}, full, -20);
  s.encodedPicture = png;
  Control* b = reloaded.add(std::move(s));
  for (Rect box : {Rect{0, 0, 20, 20}, Rect{2, 3, 52, 43}, Rect{0, 0, 9, 31}}) {
    kept.setBounds(a, box);
    reloaded.setBounds(b, box);
    Image x(60, 50), y(60, 50);
    kept.render(x, x.rect());
    reloaded.render(y, y.rect());
    EXPECT_EQ(x.pixels, y.pixels) << box.width() << "x" << box.height();
  }
}

}  // namespace
}  // namespace exui

namespace exui {
namespace {

std::vector<uint8_t> gradientPng(uint32_t w, uint32_t h) {
  std::vector<uint32_t> argb;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      argb.push_back(((x + y) % 5 ? 0xFF000000u : 0x80000000u) | (x * 6u << 16) | (y * 8u));
  return encodePng(rgbaPicture(w, h, argb));
}

Image drawn(Scene& scene, Size size) {
  Image img(size.width, size.height);
  scene.render(img, img.rect());
  return img;
}

// A picture fitted ahead (on another thread, before the scene exists) into a box of the
// control's size is drawn as it is, never fitted again; fitted into a box of another size
// it is left, and the control fitted from its PNG. Either way the control then draws
// exactly as one fitted at creation, also after its box changes size.
TEST(PictureFittedAhead, UsedForABoxOfItsSizeOnly) {
  const std::vector<uint8_t> png = gradientPng(38, 27);
  ASSERT_FALSE(png.empty());
  const Image full = decodePng(png.data(), png.size()).image;
  const Rect box{3, 4, 23, 24};
  const std::vector<Rect> later{Rect{0, 0, 31, 17}, box};

  FakeRasterizer text;
  Scene atCreation(text, kFace);
  Control* reference = atCreation.add(picture(box, full, -20));

  struct Case {
    const char* name;
    Size fittedFor;
    bool used;
  };
  for (const Case& c : {Case{"same size", box.size(), true},
                        Case{"another size", Size{21, 20}, false}}) {
    SCOPED_TRACE(c.name);
    Scene ahead(text, kFace);
    ControlSettings s = picture(box, Image(), -20);
    s.encodedPicture = png;
    s.prefitted = fitPicture(full, c.fittedFor);
    Control* control = ahead.add(std::move(s));
    EXPECT_EQ(drawn(ahead, {30, 30}).pixels, drawn(atCreation, {30, 30}).pixels);
    atCreation.setBounds(reference, box);
    for (Rect r : later) {
      ahead.setBounds(control, r);
      atCreation.setBounds(reference, r);
      EXPECT_EQ(drawn(ahead, {40, 30}).pixels, drawn(atCreation, {40, 30}).pixels)
          << r.width() << "x" << r.height();
    }
    // What was fitted ahead is drawn as it is when it fits: a stand-in shows.
    Scene standIn(text, kFace);
    ControlSettings t = picture(box, Image(), 0);
    t.encodedPicture = png;
    t.prefitted = fitPicture(Image(38, 27, 0xFF0000FFu), c.fittedFor);
    standIn.add(std::move(t));
    const uint32_t centre = drawn(standIn, {30, 30}).at(13, 14);
    EXPECT_EQ(centre == 0xFF0000FFu, c.used) << std::hex << centre;
  }
}

}  // namespace
}  // namespace exui
