#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_rasterizer.h"
#include "scene.h"

namespace exui {
namespace {

// Opaque in the right half only, like a picture with transparent margins.
Image rightHalf(int32_t size) {
  Image img(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = size / 2; x < size; ++x) img.at(x, y) = 0xFF406080u;
  return img;
}

ControlSettings pictureBox(Rect box, Image img, bool takesPointer, int32_t angle = 0) {
  ControlSettings s;
  s.kind = ControlKind::PictureBox;
  s.bounds = box;
  s.picture = std::move(img);
  s.angle = angle;
  s.takesPointer = takesPointer;
  return s;
}

struct HitFixture : testing::Test {
  FakeRasterizer text;
  Scene scene{text, 0xFFF0F0F0u};
};

TEST_F(HitFixture, TransparentPixelsPassThrough) {
  Control* below = scene.add(pictureBox(Rect::at({0, 0}, {20, 20}), Image(20, 20, 0xFF000000u), true));
  Control* half = scene.add(pictureBox(Rect::at({0, 0}, {20, 20}), rightHalf(20), true));
  EXPECT_EQ(scene.hitTest({15, 5}), half);
  EXPECT_EQ(scene.hitTest({4, 5}), below);
  EXPECT_EQ(scene.hitTest({25, 5}), nullptr);
  scene.setTransparency(half, 0);
  EXPECT_EQ(scene.hitTest({15, 5}), below);
}

TEST_F(HitFixture, ControlWithoutPointerInputDoesNotBlock) {
  Control* fish = scene.add(pictureBox(Rect::at({10, 10}, {20, 20}), Image(20, 20, 0xFFFFFFFFu), true));
  scene.add(pictureBox(Rect::at({0, 0}, {30, 30}), Image(30, 30, 0xFF000000u), false));  // the stick
  EXPECT_EQ(scene.hitTest({15, 15}), fish);
  EXPECT_EQ(scene.hitTest({5, 5}), nullptr);
}

TEST_F(HitFixture, TopmostWins) {
  scene.add(pictureBox(Rect::at({0, 0}, {20, 20}), Image(20, 20, 0xFF000000u), true));
  Control* top = scene.add(pictureBox(Rect::at({10, 0}, {20, 20}), Image(20, 20, 0xFF000000u), true));
  EXPECT_EQ(scene.hitTest({12, 5}), top);
}

TEST_F(HitFixture, FollowsTheTurnedPicture) {
  // Right half opaque, turned 90 clockwise: the bottom half is now opaque.
  Control* c = scene.add(pictureBox(Rect::at({0, 0}, {20, 20}), rightHalf(20), true, 90));
  EXPECT_EQ(scene.hitTest({3, 16}), c);
  EXPECT_EQ(scene.hitTest({16, 3}), nullptr);
}

TEST_F(HitFixture, FaintPixelsDoNotCount) {
  Control* faint = scene.add(pictureBox(Rect::at({0, 0}, {4, 4}), Image(4, 4, 0x04040404u), true));
  EXPECT_EQ(scene.hitTest({1, 1}), nullptr);
  scene.remove(faint);
  scene.add(pictureBox(Rect::at({0, 0}, {4, 4}), Image(4, 4, 0x40404040u), true));
  EXPECT_NE(scene.hitTest({1, 1}), nullptr);
}

TEST_F(HitFixture, LabelsAreHitAnywhereInTheirBox) {
  ControlSettings s;
  s.kind = ControlKind::Label;
  s.bounds = Rect::at({5, 5}, {30, 10});
  s.text = u"x";
  s.takesPointer = true;
  Control* label = scene.add(s);
  EXPECT_EQ(scene.hitTest({34, 14}), label);
  EXPECT_EQ(scene.hitTest({35, 14}), nullptr);
}

// A bar of ink in a wide transparent picture, as the stick is: most of its box is empty.
Image bar() {
  Image img(40, 20);
  for (int32_t y = 8; y < 12; ++y)
    for (int32_t x = 4; x < 36; ++x) img.at(x, y) = 0xFF302010u;
  return img;
}

// The box of the pixels a full render gives ink (the background is the same grey).
Rect renderedInk(Scene& scene, Size client) {
  Image target(client.width, client.height);
  scene.render(target, target.rect());
  Rect ink;
  for (int32_t y = 0; y < target.height; ++y)
    for (int32_t x = 0; x < target.width; ++x)
      if (target.at(x, y) != 0xFFF0F0F0u) ink = ink.united(Rect::at({x, y}, {1, 1}));
  return ink;
}

TEST_F(HitFixture, DrawnBoundsAreThePicturesInkAsDrawn) {
  Control* half = scene.add(pictureBox(Rect::at({10, 10}, {20, 20}), rightHalf(20), true));
  EXPECT_EQ(scene.drawnBounds(half), (Rect{20, 10, 30, 30}));
  scene.setAngle(half, 90);  // the bottom half now
  EXPECT_EQ(scene.drawnBounds(half), (Rect{10, 20, 30, 30}));
  scene.setTransparency(half, 0);
  EXPECT_EQ(scene.drawnBounds(half), Rect{});
  // A faint fringe (as a soft shadow's edge) is no part of it, as it is none of the hit.
  Image fringed(20, 20, 0x08080808u);
  for (int32_t y = 5; y < 15; ++y)
    for (int32_t x = 5; x < 15; ++x) fringed.at(x, y) = 0xFF000000u;
  Control* soft = scene.add(pictureBox(Rect::at({40, 0}, {20, 20}), std::move(fringed), true));
  EXPECT_EQ(scene.drawnBounds(soft), (Rect{45, 5, 55, 15}));
}

TEST(DrawnBounds, OfATurnedPictureHoldWhatIsDrawnAndWhatIsHit) {
  for (int32_t angle : {0, -20, -50, 33, 90, 135}) {
    FakeRasterizer text;
    Scene one{text, 0xFFF0F0F0u};
    Control* stick = one.add(pictureBox(Rect::at({30, 20}, {80, 60}), bar(), true, angle));
    const Rect drawn = one.drawnBounds(stick);
    const Rect ink = renderedInk(one, {140, 100});
    // Out to whole pixels, and bilinear's fringe: within a pixel of the ink drawn.
    EXPECT_LE(std::abs(drawn.left - ink.left), 1) << angle;
    EXPECT_LE(std::abs(drawn.top - ink.top), 1) << angle;
    EXPECT_LE(std::abs(drawn.right - ink.right), 1) << angle;
    EXPECT_LE(std::abs(drawn.bottom - ink.bottom), 1) << angle;
    for (int32_t y = 0; y < 100; ++y) {
      for (int32_t x = 0; x < 140; ++x) {
        if (one.hitTest({x, y})) {
          EXPECT_TRUE(drawn.contains({x, y})) << angle << ": " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(HitFixture, DrawnBoundsOfALabelAreItsBox) {
  ControlSettings s;
  s.kind = ControlKind::Label;
  s.bounds = Rect::at({5, 5}, {30, 10});
  s.text = u"x";
  Control* label = scene.add(s);
  EXPECT_EQ(scene.drawnBounds(label), s.bounds);
}

}  // namespace
}  // namespace exui
