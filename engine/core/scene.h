// The controls of one host window, their drawing and what needs repainting.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exui_abi.h"
#include "fit.h"
#include "image.h"
#include "label_colour.h"
#include "text_rasterizer.h"

namespace exui {

struct ControlSettings {
  ControlKind kind = ControlKind::Window;
  Rect bounds;               // client pixels
  int32_t transparency = 255;  // 0 invisible .. 255 opaque
  int32_t angle = 0;           // degrees clockwise on screen (pictures)
  Image picture;               // decoded, full size (pictures)
  // The PNG the picture came from. When given, the full-size picture is let go once it
  // has been scaled to its box and decoded again only if the box changes size.
  std::vector<uint8_t> encodedPicture;
  // The picture already fitted (ahead of the creation on the work-ahead thread, or by the
  // creation itself); used when it was fitted into a box of this one's size, otherwise
  // fitted anew.
  std::optional<FittedPicture> prefitted;
  std::u16string text;         // shown text (labels)
  std::string title;           // the title bytes as the program wrote them (labels)
  FontSpec font;
  uint32_t textColor = 0xFF000000;  // straight 0xAARRGGBB
  bool takesPointer = false;
};

class Control;

// A drawn pixel counts for hit testing when its alpha is above this.
inline constexpr uint32_t kHitAlphaThreshold = 8;

class Scene {
 public:
  // Dirty area meaning "the whole client area" (a background change).
  static constexpr Rect kEverything{-(1 << 24), -(1 << 24), 1 << 24, 1 << 24};

  Scene(TextRasterizer& text, uint32_t backgroundArgb);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Pictures are fitted into the box and scaled here, and again whenever the box size
  // changes; never per frame.
  Control* add(ControlSettings s);
  void remove(Control* c);

  // The accessors below expect a control of this scene. Setters that do not fit the
  // control's kind store the value and draw nothing different.
  ControlKind kind(const Control* c) const;
  Rect bounds(const Control* c) const;
  void setBounds(Control* c, Rect r);
  int32_t transparency(const Control* c) const;
  void setTransparency(Control* c, int32_t value);  // clamped to 0..255
  int32_t angle(const Control* c) const;
  void setAngle(Control* c, int32_t degrees);
  const std::string& title(const Control* c) const;
  const std::u16string& text(const Control* c) const;
  void setTitle(Control* c, std::string bytes, std::u16string text);
  // Where a picture is drawn at angle 0, in client pixels.
  Rect pictureRect(const Control* c) const;
  // The bounds of what the control draws now, in client pixels: a picture's ink (its
  // pixels more than faint, as the hit test counts them), turned as drawn and cut to its
  // box; a label's or window's box, where its text is drawn and the pointer finds it.
  // Empty while it is invisible.
  Rect drawnBounds(const Control* c) const;
  void setBackground(uint32_t argb);
  // The colour scheme: the background, and what labels whose stored colour would be
  // unreadable on it (or all of them, in high contrast) are drawn in. True when it is
  // another than before.
  bool setSystemColours(const SystemColours& colours);
  // The DPI the labels' points are drawn at (the host window's); a change redraws them.
  void setTextDpi(int32_t dpi);
  // Labels drawn from now on are drawn by `text` (one already warmed up, say).
  void setTextRasterizer(TextRasterizer& text) { text_ = &text; }

  // The union of old and new boxes of everything that visibly changed since the last
  // call (kEverything after a background change); empty when nothing did. Writing the
  // value already held is no change, nor is any change to a control that is invisible
  // before and after.
  Rect takeDirty();

  // Repaints area of target: background, then the controls in creation order, each
  // clipped to area and to its box.
  void render(Image& target, Rect area);

  // The topmost control taking pointer input that has a visible pixel at `client`
  // (labels and windows: anywhere in their box).
  Control* hitTest(Point client) const;

 private:
  bool visible(const Control& c) const;
  void markIf(bool wasVisible, Rect before, const Control& c);
  void prepare(Control& c);  // fit and scale the picture to the current box
  void drawPicture(Image& target, Rect clip, const Control& c) const;
  void drawLabel(Image& target, Rect clip, Control& c);

  TextRasterizer* text_;
  SystemColours colours_;
  int32_t textDpi_ = 96;
  std::vector<std::unique_ptr<Control>> controls_;  // creation order = drawing order
  Rect dirty_;
};

}  // namespace exui
