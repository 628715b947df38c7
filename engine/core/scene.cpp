/*
 * Keeps a list of controls, draws them over a background colour and gathers in one rectangle,
 * dirty_, what has to be drawn again. Changes that show are added to dirty_; takeDirty hands it
 * out and clears it, and render repaints an area from the background up. Pictures are scaled in
 * prepare, on adding and on a change of size, while a label's mask is made when it is first drawn
 * after maskFresh was cleared. List order is stacking order: render walks it forwards, hitTest
 * backwards.
 */
#include "scene.h"

#include <algorithm>
#include <optional>

#include "control.h"
#include "fill_mask.h"
#include "fit.h"
#include "fitted_png.h"
#include "pixel.h"
#include "rotate.h"

namespace exui {

// The rasterizer is kept by pointer and not owned, so it must outlive the scene.
Scene::Scene(TextRasterizer& text, uint32_t backgroundArgb)
    : text_(&text) {
  colours_.background = backgroundArgb;
}

Scene::~Scene() = default;

Control* Scene::add(ControlSettings s) {
  // The value works as an opacity, 0 invisible and 255 solid. mul255 in hitTest needs that range,
  // so 300 is stored as 255 and -5 as 0.
  s.transparency = std::clamp(s.transparency, 0, 255);
  auto control = std::make_unique<Control>(std::move(s));
  prepare(*control);
  if (visible(*control)) dirty_ = dirty_.united(control->settings.bounds);
  // The list holds pointers, so the Control* given out survives the vector's growth and lasts
  // until remove.
  controls_.push_back(std::move(control));
  return controls_.back().get();
}

void Scene::remove(Control* c) {
  auto it = std::find_if(controls_.begin(), controls_.end(),
                         [c](const std::unique_ptr<Control>& p) { return p.get() == c; });
  if (it == controls_.end()) return;
  if (visible(**it)) dirty_ = dirty_.united((*it)->settings.bounds);
  controls_.erase(it);
}

ControlKind Scene::kind(const Control* c) const { return c->settings.kind; }
Rect Scene::bounds(const Control* c) const { return c->settings.bounds; }
int32_t Scene::transparency(const Control* c) const { return c->settings.transparency; }
int32_t Scene::angle(const Control* c) const { return c->settings.angle; }
const std::string& Scene::title(const Control* c) const { return c->settings.title; }
const std::u16string& Scene::text(const Control* c) const { return c->settings.text; }

Rect Scene::pictureRect(const Control* c) const {
  return c->fitted.translated(c->settings.bounds.left, c->settings.bounds.top);
}

// A label gives its whole box even without text. A picture turns about the centre of the whole
// scaled picture, hence scaled.size and not the size of the stored ink.
Rect Scene::drawnBounds(const Control* c) const {
  const ControlSettings& s = c->settings;
  if (s.transparency <= 0) return {};
  if (s.kind != ControlKind::PictureBox) return s.bounds;
  const Rect place = pictureRect(c);
  return turnedBounds(c->scaled.size, c->scaledVisibleInk, place.left + place.width() / 2.0,
                      place.top + place.height() / 2.0, s.angle)
      .intersected(s.bounds);
}

bool Scene::visible(const Control& c) const {
  const ControlSettings& s = c.settings;
  if (s.transparency <= 0 || s.bounds.empty()) return false;
  switch (s.kind) {
    case ControlKind::PictureBox: return !c.scaled.empty();
    case ControlKind::Label: return !s.text.empty() && (s.textColor >> 24) != 0;
    case ControlKind::Window: return false;
  }
  return false;
}

// Called after the change, with the visibility and bounds from before it: the old place needs
// clearing only if something showed there.
void Scene::markIf(bool wasVisible, Rect before, const Control& c) {
  if (wasVisible) dirty_ = dirty_.united(before);
  if (visible(c)) dirty_ = dirty_.united(c.settings.bounds);
}

void Scene::prepare(Control& c) {
  if (c.settings.kind != ControlKind::PictureBox) return;
  ControlSettings& s = c.settings;
  // Everything is made before anything changes: a scaling that cannot be allocated
  // leaves the control as it was.
  const Rect box = s.bounds;
  FittedPicture fitted;
  // A picture fitted beforehand counts only for this very box size, and only once; later size
  // changes scale from the PNG or the picture.
  if (s.prefitted && s.prefitted->box == box.size()) {
    fitted = std::move(*s.prefitted);
  } else if (s.picture.empty() && !s.encodedPicture.empty()) {
    // Fitted straight from the PNG, the full size never whole in memory.
    std::optional<FittedPicture> decoded =
        decodeFitted(s.encodedPicture.data(), s.encodedPicture.size(), box.size());
    fitted = decoded ? std::move(*decoded) : fitPicture(Image(), box.size());
  } else {
    fitted = fitPicture(s.picture, box.size());
  }
  s.prefitted.reset();
  c.fitted = fitted.place;
  // The transparent margin around the ink is most of a picture turned in a square box.
  c.scaled = keepInk(fitted.scaled, fitted.ink);
  // inkBounds measures within the stored part; adding the origin gives coordinates in the whole
  // scaled picture, which turnedBounds expects. With the origin at (10, 4), ink starting at (3, 0)
  // is kept as (13, 4).
  c.scaledVisibleInk =
      inkBounds(c.scaled.pixels, kHitAlphaThreshold).translated(c.scaled.origin.x,
                                                                  c.scaled.origin.y);
  // Only the scaled copy is drawn; the PNG can give the full size back when needed.
  if (!s.encodedPicture.empty()) s.picture = Image();
}

void Scene::setBounds(Control* c, Rect r) {
  const Rect before = c->settings.bounds;
  if (r == before) return;
  const bool wasVisible = visible(*c);
  // Set before prepare, which reads the box from the settings.
  c->settings.bounds = r;
  // The fitted place is relative to the box, so a mere move needs no new scaling.
  if (r.size() != before.size()) {
    try {
      prepare(*c);
    } catch (...) {
      c->settings.bounds = before;
      throw;
    }
  }
  markIf(wasVisible, before, *c);
}

void Scene::setTransparency(Control* c, int32_t value) {
  value = std::clamp(value, 0, 255);
  if (value == c->settings.transparency) return;
  const bool wasVisible = visible(*c);
  c->settings.transparency = value;
  markIf(wasVisible, c->settings.bounds, *c);
}

void Scene::setAngle(Control* c, int32_t degrees) {
  if (degrees == c->settings.angle) return;
  c->settings.angle = degrees;
  // Drawing is cut to the control's box at any angle, so marking the box covers both the old and
  // the new pixels.
  if (c->settings.kind == ControlKind::PictureBox && visible(*c))
    dirty_ = dirty_.united(c->settings.bounds);
}

void Scene::setTitle(Control* c, std::string bytes, std::u16string text) {
  ControlSettings& s = c->settings;
  if (bytes == s.title && text == s.text) return;
  const bool wasVisible = visible(*c);
  const bool textChanged = text != s.text;
  s.title = std::move(bytes);
  s.text = std::move(text);
  if (!textChanged) return;  // same text under other bytes draws the same
  c->maskFresh = false;
  if (s.kind == ControlKind::Label) markIf(wasVisible, s.bounds, *c);
}

void Scene::setBackground(uint32_t argb) {
  if (argb == colours_.background) return;
  colours_.background = argb;
  dirty_ = kEverything;
}

bool Scene::setSystemColours(const SystemColours& colours) {
  if (colours == colours_) return false;
  // Label masks stay fresh: the text colour is chosen at each draw.
  colours_ = colours;
  dirty_ = kEverything;  // a scheme change is rare: everything is drawn anew
  return true;
}

void Scene::setTextDpi(int32_t dpi) {
  if (dpi <= 0 || dpi == textDpi_) return;
  textDpi_ = dpi;
  for (const auto& c : controls_) {
    if (c->settings.kind != ControlKind::Label) continue;
    c->maskFresh = false;
    if (visible(*c)) dirty_ = dirty_.united(c->settings.bounds);
  }
}

Rect Scene::takeDirty() {
  const Rect out = dirty_;
  dirty_ = Rect{};
  return out;
}

void Scene::drawPicture(Image& target, Rect clip, const Control& c) const {
  const Rect place = pictureRect(&c);
  // Halved as a double to keep odd sizes sharp: a picture 5 wide at left 10 has its centre at
  // 12.5, which puts its edge on pixel 10 and allows the plain copy at no turn. A centre of 12
  // would put the edge at 9.5 and blur it.
  drawRotated(target, clip, c.scaled, place.left + place.width() / 2.0,
              place.top + place.height() / 2.0, c.settings.angle,
              static_cast<uint32_t>(c.settings.transparency));
}

void Scene::drawLabel(Image& target, Rect clip, Control& c) {
  if (!c.maskFresh) {
    FontSpec font = c.settings.font;
    font.dpi = textDpi_;
    c.mask = text_->render(c.settings.text, font);
    c.maskFresh = true;
  }
  const Rect box = c.settings.bounds;
  // The shift rounds down for negative differences too: a mask 25 wide in a box of 20 starts 3
  // pixels left of it, and the clip cuts off what sticks out.
  const Point at{box.left + ((box.width() - c.mask.width) >> 1),
                 box.top + ((box.height() - c.mask.height) >> 1)};
  drawMask(target, clip, c.mask, at, readableTextColour(c.settings.textColor, colours_),
           static_cast<uint32_t>(c.settings.transparency));
}

void Scene::render(Image& target, Rect area) {
  const Rect clip = area.intersected(target.rect());
  if (clip.empty()) return;
  // Controls are blended over what is there, so without this fill a translucent one would grow
  // denser with each repaint.
  fillRect(target, clip, colours_.background);
  for (const auto& control : controls_) {
    const Rect part = clip.intersected(control->settings.bounds);
    if (part.empty() || !visible(*control)) continue;
    if (control->settings.kind == ControlKind::PictureBox) drawPicture(target, part, *control);
    else if (control->settings.kind == ControlKind::Label) drawLabel(target, part, *control);
  }
}

Control* Scene::hitTest(Point client) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const Control& c = **it;
    if (!c.settings.takesPointer || !c.settings.bounds.contains(client)) continue;
    // Other kinds are hit anywhere in their box, even where nothing is drawn.
    if (c.settings.kind != ControlKind::PictureBox) return it->get();
    const Rect place = pictureRect(&c);
    const uint32_t pixel = rotatedPixel(c.scaled, place.left + place.width() / 2.0,
                                        place.top + place.height() / 2.0, c.settings.angle, client);
    // The alpha as it shows on screen: 128 in the picture at transparency 128 gives 64. At
    // transparency 0 it is 0, so the search goes on to the controls beneath.
    const uint32_t alpha = mul255(alphaOf(pixel), static_cast<uint32_t>(c.settings.transparency));
    if (alpha > kHitAlphaThreshold) return it->get();
  }
  return nullptr;
}

}  // namespace exui
