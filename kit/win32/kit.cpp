/*
 * Positions are kept in layout units and turned into device pixels only on their way to the
 * engine. A control puts itself on its kit's list when constructed and leaves it when destroyed;
 * DPI changes and hit tests work through that list, so the kit must outlive its controls. Engine
 * events enter through one static callback and reach the kit constructed last, while it lives.
 */
#include "kit.h"

#include "control_position.h"

#include <algorithm>

namespace kit {
namespace {

constexpr wchar_t kMissingEngineText[] = L"程序缺少界面运行库必须依赖的 ExuiKrnln.dll 文件";

}  // namespace

Kit* Kit::current_ = nullptr;

KitControl::KitControl(Kit& kit, ExuiControl handle, LayoutRect rect)
    : kit_(kit), handle_(handle), rect_(rect) {
  // The list holds this object's address, so a control must stay where it was built.
  kit_.controls_.push_back(this);
}

KitControl::~KitControl() {
  // Off the list first, so that a lookup made while the engine destroys the handle cannot return a
  // dying control.
  std::erase(kit_.controls_, this);
  kit_.engine_->destroy(handle_);
}

void KitControl::setPosition(LayoutPoint at) {
  const LayoutPoint clamped{clampPosition(at.x), clampPosition(at.y)};
  // Compared after clamping: repeating an out-of-range position sends nothing.
  if (clamped == LayoutPoint{rect_.left, rect_.top}) return;
  rect_.left = clamped.x;
  rect_.top = clamped.y;
  sendRect();
}

DeviceRect KitControl::deviceRect() const { return kit_.scale_.toDevice(rect_); }

DeviceRect KitControl::drawnRect() const {
  ExuiRect r{};
  if (!kit_.engine_->drawnRect(handle_, &r)) return {};
  return {r.left, r.top, r.width, r.height};
}

void KitControl::sendRect() {
  const DeviceRect r = deviceRect();
  kit_.engine_->setRect(handle_, r.left, r.top, r.width, r.height);
}

void KitControl::setTitle(const char* cp936) {
  // The message takes the address of a pointer to the text, not the text's own address.
  const char* value = cp936;
  kit_.engine_->sendMessage(handle_, EXUI_MSG_SET_PROPERTY, EXUI_PROP_TITLE, &value, 0, 0);
}

int32_t KitControl::readInt(int32_t index) const {
  // Stays 0 when the engine writes no value.
  int32_t value = 0;
  kit_.engine_->sendMessage(handle_, EXUI_MSG_GET_PROPERTY, index, &value, 0, 0);
  return value;
}

void KitControl::writeInt(int32_t index, int32_t value) {
  kit_.engine_->sendMessage(handle_, EXUI_MSG_SET_PROPERTY, index, &value, 0, 0);
}

Kit::Kit(std::optional<EngineApi> engine) : engine_(std::move(engine)) { current_ = this; }

Kit::~Kit() {
  // A newer kit may have taken over the events; an older one's end must not cut it off.
  if (current_ == this) current_ = nullptr;
}

PreparedWork Kit::preparePicture(const uint8_t* png, uint32_t pngSize, LayoutRect rect,
                                 int32_t dpi) {
  if (!engine_ || !engine_->preparePicture) return {};
  // Scaled by the caller's DPI, not scale_, which may not yet be that of the coming host window.
  const DeviceScale scale(dpi);
  return {engine_->dropPrepared, engine_->preparePicture(png, pngSize, scale.lengthToDevice(rect.width),
                                                         scale.lengthToDevice(rect.height))};
}

PreparedWork Kit::prepareText(std::u16string_view text, std::u16string_view fontFace,
                              int32_t fontSize, uint32_t fontStyle, int32_t dpi) {
  if (!engine_ || !engine_->prepareText) return {};
  // A view need not end in a zero, so terminated copies are passed; they last only until this
  // returns.
  const std::u16string t(text), face(fontFace);
  return {engine_->dropPrepared,
          engine_->prepareText(reinterpret_cast<const uint16_t*>(t.c_str()),
                               reinterpret_cast<const uint16_t*>(face.c_str()), fontSize,
                               fontStyle, dpi)};
}

std::unique_ptr<KitControl> Kit::create(ControlKind kind, HWND host, LayoutRect rect,
                                        const ExuiBinding& given, PreparedWork prepared) {
  ExuiBinding binding = given;
  binding.prepared = prepared.release();
  const unsigned bit = 1u << static_cast<unsigned>(kind);
  const bool firstOfKind = (triedKinds_ & bit) == 0;
  // Marked before the message box, which runs a message loop: a creation re-entered from there
  // shows no second warning. A kind of value 2 uses bit 4.
  triedKinds_ |= bit;
  if (!engine_) {
    if (firstOfKind) MessageBoxW(nullptr, kMissingEngineText, L"Warning", MB_OK);
    return nullptr;
  }
  ExuiCreateControlFn createFn = kind == ControlKind::Window       ? engine_->createWindow
                                 : kind == ControlKind::PictureBox ? engine_->createPictureBox
                                                                   : engine_->createLabel;
  const DeviceRect at = scale_.toDevice(rect);
  // An event raised inside this call finds no KitControl for the handle yet.
  ExuiControl handle =
      createFn(0, host, at.left, at.top, at.width, at.height, onEvent, &binding);
  if (!handle) return nullptr;
  return std::make_unique<KitControl>(*this, handle, rect);
}

void Kit::setDpi(int32_t dpi) {
  const DeviceScale scale(dpi);
  if (scale == scale_) return;
  // Stored before the loop because sendRect() reads it. Each rectangle is worked out again from
  // layout units, so rounding does not build up over changes.
  scale_ = scale;
  for (KitControl* c : controls_) c->sendRect();
}

KitControl* Kit::controlAt(HWND host, DevicePoint at) const {
  if (!engine_) return nullptr;
  ExuiControl hit = nullptr;
  if (!engine_->hitTest(host, at.x, at.y, &hit) || !hit) return nullptr;
  const auto found = std::find_if(controls_.begin(), controls_.end(),
                                  [&](const KitControl* c) { return c->handle() == hit; });
  return found == controls_.end() ? nullptr : *found;
}

void Kit::updateCache() {
  if (engine_) engine_->updateCache();
}

int32_t EXUI_CALL Kit::onEvent(ExuiControl control, int32_t code, int32_t a1, int32_t a2,
                               int32_t a3, int32_t a4) {
  // The engine has a runtime of its own: an exception cannot pass through its frames, so a
  // handler's failure ends here and the engine goes on with its message.
  try {
    return current_ ? current_->events_.dispatch(control, code, a1, a2, a3, a4) : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace kit
