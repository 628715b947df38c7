/*
 * Carries out the form's operations on a real window, its kit controls, its timers and its popup
 * menu. createControls() fills controls_ and timers_ from the layout tables; the later calls find
 * their entry by using the name's enum value as the index. Timer calls ask the TimerRule first and
 * touch the system timer only as it answers. A control that was not created reads as zero or
 * empty, and writes to it are dropped.
 */
#include "win32_form.h"

#include "accessible_parts.h"
#include "code_page_936.h"
#include "control_position.h"
#include "picture_resource.h"
#include "wide_text.h"
#include "win32_handle.h"

namespace merit::win32 {
namespace {

size_t indexOf(ControlName name) { return static_cast<size_t>(name); }
size_t indexOf(TimerName name) { return static_cast<size_t>(name); }
// Ids start at 1, leaving 0 unused: index 2 gives id 3. timerNamed() goes the other way.
UINT_PTR timerId(TimerName name) { return 1 + indexOf(name); }

// Borrows the string's own zero-terminated buffer, so the string must outlive the pointer's use
// and stay unchanged meanwhile.
const uint16_t* utf16(const std::u16string& s) {
  return reinterpret_cast<const uint16_t*>(s.c_str());
}

}  // namespace

Win32Form::Win32Form(HINSTANCE instance, HWND window, kit::Kit& kit,
                     std::u16string programDirectory, sound::KnockSound& sound)
    : instance_(instance),
      window_(window),
      kit_(kit),
      programDirectory_(std::move(programDirectory)),
      sound_(sound) {}

// A failure does not end the loop: the remaining controls and timers are still made, and the
// result is false at the end.
bool Win32Form::createControls(FormPreparation* prepared) {
  bool all = true;
  const std::u16string formName(layout::kFormName);
  for (const layout::FormItem& item : layout::kCreationOrder) {
    if (const auto* timer = std::get_if<layout::TimerLayout>(&item)) {
      auto& rule = timers_[indexOf(timer->name)];
      rule = kit::TimerRule(timer->period);
      // Other timers only have their rule stored here; setPeriod() can start them later.
      if (rule.startsAtCreation()) {
        SetTimer(window_, timerId(timer->name), static_cast<UINT>(rule.period()), nullptr);
      }
      continue;
    }
    const auto& c = std::get<layout::ControlLayout>(item);
    // Named copies, because the binding holds bare pointers into them: they must live until
    // kit_.create() has returned.
    const std::u16string name(c.formName), text(c.text), face(layout::kLabelFont.face);
    ExuiBinding binding{};
    binding.size = sizeof binding;
    binding.name = utf16(name);
    binding.form = utf16(formName);
    binding.angle = c.angle;
    binding.transparency = c.transparency;
    binding.takesPointer = c.takesPointer ? 1 : 0;
    // Without a picture the binding keeps the null pointer and zero size it was initialised with.
    if (c.picture != layout::Picture::None) {
      const PictureBytes png = pictureResource(instance_, c.picture);
      binding.picture = png.data;
      binding.pictureSize = png.size;
    }
    if (c.kind == exui::ControlKind::Label) {
      binding.text = utf16(text);
      binding.fontFace = utf16(face);
      binding.fontSize = layout::kLabelFont.size;
      binding.fontStyle = layout::kLabelFont.style;
      binding.textColor = layout::kLabelFont.colour;
    }
    controls_[indexOf(c.name)] =
        kit_.create(c.kind, window_, c.box, binding,
                    prepared ? prepared->take(c.name) : kit::PreparedWork());
    // Must come before `all` is updated: `all` still being true is what marks the first failure.
    // If the third and fifth controls fail, missing_ keeps the third's name.
    if (!controls_[indexOf(c.name)] && all) missing_ = name;
    all = all && controls_[indexOf(c.name)] != nullptr;
  }
  return all;
}

ExuiControl Win32Form::handleOf(ControlName name) const {
  const kit::KitControl* c = control(name);
  return c ? c->handle() : nullptr;
}

// Empty for an id that belongs to none of the form's timers.
std::optional<TimerName> Win32Form::timerNamed(UINT_PTR id) const {
  for (TimerName name : {TimerName::Float, TimerName::Swing, TimerName::AutoMerit}) {
    if (id == timerId(name)) return name;
  }
  return std::nullopt;
}

// The pointer is borrowed from controls_ and is null where no control was made, so callers check
// it before use.
kit::KitControl* Win32Form::control(ControlName name) const {
  return controls_[indexOf(name)].get();
}

// MeritWindow has no kit control: it is the client area, at the origin.
kit::LayoutPoint Win32Form::position(ControlName name) const {
  const kit::KitControl* c = control(name);
  return c ? kit::LayoutPoint{c->rect().left, c->rect().top} : kit::LayoutPoint{};
}

void Win32Form::setPosition(ControlName name, kit::LayoutPoint at) {
  if (kit::KitControl* c = control(name)) c->setPosition(at);
}

ScreenPoint Win32Form::windowPosition() const {
  RECT r{};
  GetWindowRect(window_, &r);
  return {r.left, r.top};
}

void Win32Form::moveWindow(ScreenPoint at) {
  // The zero width and height are ignored because of SWP_NOSIZE; the window also keeps its place
  // in the stacking order and is not activated.
  SetWindowPos(window_, nullptr, kit::clampPosition(at.x), kit::clampPosition(at.y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

kit::DeviceRect Win32Form::deviceBox(ControlName name) const {
  if (name == ControlName::MeritWindow) {
    RECT r{};
    GetClientRect(window_, &r);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    return {0, 0, r.right, r.bottom};
  }
  const kit::KitControl* c = control(name);
  return c ? c->deviceRect() : kit::DeviceRect{};
}

kit::DeviceRect Win32Form::drawnBox(ControlName name) const {
  if (name == ControlName::MeritWindow) return deviceBox(name);
  const kit::KitControl* c = control(name);
  return c ? c->drawnRect() : kit::DeviceRect{};
}

std::optional<ControlName> Win32Form::controlAt(kit::DevicePoint at) const {
  const kit::KitControl* hit = kit_.controlAt(window_, at);
  if (!hit) return std::nullopt;
  // The kit answers with a pointer; its index in controls_ is turned back into the name, which
  // holds because createControls() stores each control at its name's value.
  for (size_t i = 0; i < kControls; ++i) {
    if (controls_[i].get() == hit) return static_cast<ControlName>(i);
  }
  return std::nullopt;
}

int32_t Win32Form::transparency(ControlName name) const {
  const kit::KitControl* c = control(name);
  return c ? c->transparency() : 0;
}

void Win32Form::setTransparency(ControlName name, int32_t value) {
  if (kit::KitControl* c = control(name)) c->setTransparency(value);
}

int32_t Win32Form::angle(ControlName name) const {
  const kit::KitControl* c = control(name);
  return c ? c->angle() : 0;
}

void Win32Form::setAngle(ControlName name, int32_t value) {
  if (kit::KitControl* c = control(name)) c->setAngle(value);
}

void Win32Form::setTitle(ControlName name, std::u16string_view text) {
  kit::KitControl* c = control(name);
  if (!c) return;
  // Text the system cannot convert is not written as an empty title: the label keeps
  // what it shows.
  const auto bytes = winapi::toCodePage936(text);
  if (!bytes) return;
  c->setTitle(bytes->c_str());
  if (name == ControlName::Counter) {
    // Stored before the event goes out, so a listener that asks for the counter's text in response
    // gets the new one.
    counterText_ = text;
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT,
                   static_cast<LONG>(access::Part::Counter));
  }
}

int32_t Win32Form::period(TimerName timer) const { return timers_[indexOf(timer)].period(); }

void Win32Form::setPeriod(TimerName timer, int32_t value) {
  const kit::TimerChange change = timers_[indexOf(timer)].write(value);
  // Cancelling comes before starting: both use the same id, so the other order would kill the
  // timer just set.
  if (change.cancel) KillTimer(window_, timerId(timer));
  if (change.start) SetTimer(window_, timerId(timer), static_cast<UINT>(change.period), nullptr);
}

void Win32Form::restTimer(TimerName timer) {
  if (timers_[indexOf(timer)].rest().cancel) KillTimer(window_, timerId(timer));
}

bool Win32Form::checkMark(int32_t menuCommand) const { return menu_.checkMark(menuCommand) != 0; }

void Win32Form::setCheckMark(int32_t menuCommand, bool on) {
  menu_.setCheckMark(menuCommand, on ? 1 : 0);
}

ScreenPoint Win32Form::cursorPosition() const {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

ScreenPoint Win32Form::pressPosition() const {
  // The press's message holds where the pointer was when the button went down, not where
  // it is by the time a busy thread gets to it. (Moves keep the cursor: under Wine's
  // virtual desktop, a queued move's own position is shifted by the window's moves since.)
  const DWORD at = GetMessagePos();
  // The halves are read as signed 16-bit numbers, since a monitor left of or above the primary one
  // has negative coordinates: 0xFFF6 is -10, not 65526.
  const POINTS p = MAKEPOINTS(at);
  return {p.x, p.y};
}

std::optional<int32_t> Win32Form::openPopup(ScreenPoint at) {
  // Built anew at every opening, so the check mark shows as it is now.
  winapi::UniqueMenu popup(CreatePopupMenu());
  if (!popup) return std::nullopt;
  for (const kit::PopupEntry& entry : menu_.popupEntries()) {
    const std::wstring text = winapi::toWide(entry.text);
    UINT flags = MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED) |
                 (entry.enabled ? MF_ENABLED : MF_GRAYED);
    AppendMenuW(popup.get(), flags, static_cast<UINT_PTR>(entry.command), text.c_str());
  }
  // The menu closes on a click elsewhere only when its owner is the foreground window.
  SetForegroundWindow(window_);
  // Does not return until the menu closes, and runs its own message loop meanwhile, so the
  // window's timers and other messages are still handled during the call. TPM_RETURNCMD makes the
  // chosen command the return value instead of a WM_COMMAND message.
  const int chosen = static_cast<int>(TrackPopupMenu(
      popup.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
      at.x, at.y, 0, window_, nullptr));
  // An empty message that makes the window's thread switch tasks once more; without it, the next
  // opening of the menu may vanish at once.
  PostMessageW(window_, WM_NULL, 0, 0);
  // Zero means the menu was dismissed or could not be shown, so an entry whose command is 0 could
  // not be told from no choice.
  if (chosen == 0) return std::nullopt;
  return chosen;
}

void Win32Form::updateCache() { kit_.updateCache(); }

// Posted rather than sent, so the caller's own handler finishes before the window starts to close.
void Win32Form::closeWindow() { PostMessageW(window_, WM_CLOSE, 0, 0); }

}  // namespace merit::win32
