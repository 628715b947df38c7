#include "merit_widget.h"

#include <string>
#include <utility>

#include "counter_text.h"
#include "exui_abi.h"
#include "form_layout.h"
#include "numeric_conversion.h"
#include "skipping_failure.h"

namespace merit {
namespace {

constexpr int32_t kSwingPeriod = 1;
constexpr int32_t kFloatPeriod = 5;
constexpr int32_t kAutoMeritPeriod = 1000;
constexpr int32_t kStickRest = -50;
constexpr int32_t kStickOnFish = -20;
constexpr double kSwingStep = 10.0;
constexpr int32_t kOpaque = 255;
constexpr int32_t kFadeThreshold = 20;
constexpr double kFadeStep = 15.0;
constexpr double kLiftStep = 1.0;

// Two's-complement wrap after the largest count, without signed overflow.
int32_t nextCount(int32_t count) { return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u); }

}  // namespace

void MeritWidget::knock() {
  // A step that fails (the sound request, or the memory for a text) is skipped; the rest
  // of the knock, and the count, go on.
  skippingFailure([&] {
    const std::u16string path = form_.programDirectory() + std::u16string(layout::kKnockSoundFile);
    form_.playKnockSound(path);
  });
  // The label shows the true count: the n-th knock writes n.
  const int32_t count = nextCount(state_.meritCount);
  skippingFailure([&] { form_.setTitle(ControlName::Counter, counterText(count)); });
  form_.setTransparency(ControlName::PlusOne, kOpaque);
  form_.setPosition(ControlName::PlusOne, layout::kPlusOneStart);
  form_.setPeriod(TimerName::Swing, kSwingPeriod);
  form_.setPeriod(TimerName::Float, 0);
  state_.meritCount = count;
  form_.updateCache();
}

void MeritWidget::swingTick() {
  if (form_.angle(ControlName::Stick) < kStickOnFish) {
    form_.updateCache();
    const double turned = form_.angle(ControlName::Stick) + kSwingStep;
    form_.setAngle(ControlName::Stick, kit::truncateToInt32(turned));
    form_.updateCache();
  } else {
    form_.setPeriod(TimerName::Swing, 0);
    form_.setAngle(ControlName::Stick, kStickRest);
    form_.updateCache();
    form_.setPeriod(TimerName::Float, kFloatPeriod);
  }
}

void MeritWidget::floatTick() {
  const bool hidden = form_.transparency(ControlName::PlusOne) <= kFadeThreshold;
  if (hidden) {
    form_.setTransparency(ControlName::PlusOne, 0);
  } else {
    const double faded = form_.transparency(ControlName::PlusOne) - kFadeStep;
    form_.setTransparency(ControlName::PlusOne, kit::truncateToInt32(faded));
    const kit::LayoutPoint at = form_.position(ControlName::PlusOne);
    const double lifted = at.y - kLiftStep;
    form_.setPosition(ControlName::PlusOne, {at.x, kit::truncateToInt32(lifted)});
  }
  form_.updateCache();
  // From here every tick would write 0 to a hidden label and draw nothing, yet keep the
  // process awake 200 times a second for as long as it runs. Only the knock gives the
  // float work again, and it writes the float's period (0, then 5 at the swing's end),
  // which ends the rest.
  if (hidden) form_.restTimer(TimerName::Float);
}

void MeritWidget::autoMeritTick() { knock(); }

void MeritWidget::timerTick(TimerName timer) {
  switch (timer) {
    case TimerName::Float:
      floatTick();
      break;
    case TimerName::Swing:
      swingTick();
      break;
    case TimerName::AutoMerit:
      autoMeritTick();
      break;
  }
}

void MeritWidget::fishLeftDown() {
  state_.dragging = 1;
  // Each coordinate from a read of the pointer of its own, x first.
  const double x = form_.pressPosition().x;
  state_.dragOffsetX = form_.windowPosition().x - x;
  const double y = form_.pressPosition().y;
  state_.dragOffsetY = form_.windowPosition().y - y;
}

void MeritWidget::fishPointerMoved() {
  if (state_.dragging != 1) return;
  // Each coordinate from a read of the pointer of its own, and each write moves the
  // window at once: its left first, then its top.
  const int32_t top = form_.windowPosition().y;
  const int32_t left = kit::truncateToInt32(state_.dragOffsetX + form_.cursorPosition().x);
  form_.moveWindow({left, top});
  form_.moveWindow({left, kit::truncateToInt32(state_.dragOffsetY + form_.cursorPosition().y)});
}

void MeritWidget::fishLeftUp() { state_.dragging = 0; }

void MeritWidget::fishPointerState(int32_t a1) {
  if (a1 == 0) state_.dragging = 0;
}

void MeritWidget::fishRightButton() {
  const int32_t x = form_.cursorPosition().x;
  const int32_t y = form_.cursorPosition().y;
  openMenu({x, y});
}

void MeritWidget::openMenu(ScreenPoint at) {
  if (const auto chosen = form_.openPopup(at)) chooseMenuItem(*chosen);
}

void MeritWidget::bindFishEvents(kit::EventDispatch& dispatch, const void* fishControl) {
  const auto bind = [&](int32_t event, kit::EventDispatch::Handler handler) {
    dispatch.bind(fishControl, kit::EventDispatch::CodeBase::Control, event, std::move(handler));
  };
  bind(EXUI_EVENT_CLICK, [this](int32_t, int32_t, int32_t, int32_t) { knock(); });
  bind(EXUI_EVENT_RIGHT_BUTTON, [this](int32_t, int32_t, int32_t, int32_t) { fishRightButton(); });
  bind(EXUI_EVENT_LEFT_DOWN, [this](int32_t, int32_t, int32_t, int32_t) { fishLeftDown(); });
  bind(EXUI_EVENT_LEFT_UP, [this](int32_t, int32_t, int32_t, int32_t) { fishLeftUp(); });
  bind(EXUI_EVENT_POINTER_MOVED,
       [this](int32_t, int32_t, int32_t, int32_t) { fishPointerMoved(); });
  bind(EXUI_EVENT_POINTER_STATE,
       [this](int32_t a1, int32_t, int32_t, int32_t) { fishPointerState(a1); });
}

void MeritWidget::chooseMenuItem(int32_t command) {
  if (command == layout::kAutoMeritCommand) {
    const bool c = form_.checkMark(layout::kAutoMeritCommand);
    form_.setCheckMark(layout::kAutoMeritCommand, !c);
    form_.setPeriod(TimerName::AutoMerit, (!c ? 1 : 0) * kAutoMeritPeriod);
  } else if (command == layout::kExitCommand) {
    form_.closeWindow();
  }
}

}  // namespace merit
