/*
 * Turns the command line into a plan and carries it out on the kit. Controls are created first,
 * each with a logging callback on its event numbers; handlers then replace some of those
 * callbacks, and steps write a property and log what the control reads back. Handlers and steps
 * find controls by name in entries_, which owns them, so creation has to come first. A handler may
 * itself erase an entry, which releases that control while the scene goes on.
 */
#include "kit_host_scene.h"

#include <cstdio>
#include <cwchar>
#include <utility>
#include <vector>

#include "exui_abi.h"
#include "kit_host_output.h"

namespace kit_host {
namespace {

// The font the program's labels use.
constexpr wchar_t kLabelFace[] = L"微软雅黑";
constexpr int32_t kLabelPoints = 14;
constexpr uint32_t kLabelColour = 0xFE000000u;

// A cursor over the words with an error that sticks: only the first failure is kept, so the parser
// can read a whole item without checking each word. Both the words and the error string are held
// by reference and must outlive it. The error string must start out empty, since any text in it
// counts as a failure.
class Args {
 public:
  Args(const std::vector<std::wstring>& args, std::wstring& error)
      : args_(args), error_(error) {}
  bool more() const { return at_ < args_.size(); }
  std::wstring text() {
    if (!more()) {
      fail(L"an argument is missing at the end");
      return {};
    }
    return args_[at_++];
  }
  int32_t number() {
    const std::wstring word = text();
    wchar_t* end = nullptr;
    const long value = std::wcstol(word.c_str(), &end, 10);
    // wcstol stops at the first character it cannot use: "12px" leaves end at "p" and is refused,
    // "-5" is accepted. An empty word leaves end at the terminator, so it needs its own test.
    if (word.empty() || *end != L'\0') fail(L"not a number: " + word);
    return static_cast<int32_t>(value);
  }
  kit::LayoutRect rect() {
    kit::LayoutRect r;
    // Separate statements fix the reading order; as arguments of one call the words could be read
    // in any order.
    r.left = number();
    r.top = number();
    r.width = number();
    r.height = number();
    return r;
  }
  void fail(const std::wstring& why) {
    if (error_.empty()) error_ = why;
  }
  bool failed() const { return !error_.empty(); }

 private:
  const std::vector<std::wstring>& args_;
  std::wstring& error_;
  size_t at_ = 0;
};

std::vector<uint8_t> readFile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  // A file that cannot be opened gives the same empty result as an empty file.
  if (!file) return bytes;
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}

// Code page 936 is the Windows page for Simplified Chinese; apply hands titles to setTitle in it.
std::string toCodePage936(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  int n = WideCharToMultiByte(936, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, 0, text.data(), length, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

const uint16_t* utf16(const std::wstring& s) {
  // No copy is made: this relies on the 16-bit wchar_t of Windows, and the pointer holds only
  // while the string lives unchanged.
  return reinterpret_cast<const uint16_t*>(s.c_str());
}

// Every event number the kit passes on for a control of this kind.
int32_t lastEventNumber(kit::ControlKind kind) {
  const int32_t base =
      kind == kit::ControlKind::Window ? EXUI_EVENT_BASE_WINDOW : EXUI_EVENT_BASE;
  // Numbers count from the base. If the base were 100 and dropping began at 110, the last number
  // would be 110 - 1 - 100 = 9.
  return EXUI_EVENT_DROPPED_FROM - 1 - base;
}

}  // namespace

std::optional<ScenePlan> parseScene(const std::vector<std::wstring>& words,
                                    std::wstring& error) {
  ScenePlan scene;
  Args args(words, error);
  std::wstring aheadPath;
  kit::LayoutRect aheadBox;
  // An item cut short by an error may still be pushed, but the whole plan is then discarded below.
  while (args.more() && !args.failed()) {
    const std::wstring item = args.text();
    if (item == L"ahead") {
      aheadPath = args.text();
      aheadBox.width = args.number();
      aheadBox.height = args.number();
    } else if (item == L"client") {
      scene.clientWidth = args.number();
      scene.clientHeight = args.number();
    } else if (item == L"window" || item == L"picture" || item == L"label") {
      ControlPlan c;
      c.name = args.text();
      if (item == L"window") {
        c.kind = kit::ControlKind::Window;
        c.rect = args.rect();
      } else if (item == L"picture") {
        c.kind = kit::ControlKind::PictureBox;
        c.picturePath = args.text();
        c.rect = args.rect();
        c.angle = args.number();
        c.transparency = args.number();
        // Taking the path also clears it, so only the next picture gets the work ahead. The box
        // keeps its old value, which does not matter while the path is empty.
        c.aheadPicturePath = std::exchange(aheadPath, std::wstring());
        c.aheadBox = aheadBox;
      } else {
        c.kind = kit::ControlKind::Label;
        c.text = args.text();
        c.rect = args.rect();
        c.transparency = args.number();
      }
      c.takesPointer = args.number() != 0;
      scene.controls.push_back(std::move(c));
    } else if (item == L"handler") {
      HandlerPlan h;
      h.control = args.text();
      h.event = args.number();
      h.action = args.text();
      // Each handler takes four words, so "close" needs a filler value too, which is not used
      // later.
      h.value = args.text();
      // Checked here so that the last branch of bindHandlers can only mean "rebind".
      if (h.action != L"destroy" && h.action != L"rebind" && h.action != L"close")
        args.fail(L"unknown action: " + h.action);
      scene.handlers.push_back(std::move(h));
    } else if (item == L"step") {
      StepPlan s;
      s.delayMs = static_cast<UINT>(args.number());
      s.control = args.text();
      s.property = args.text();
      s.value = args.text();
      scene.steps.push_back(std::move(s));
    } else {
      args.fail(L"unknown item: " + item);
    }
  }
  if (args.failed()) return std::nullopt;
  return scene;
}

void HostScene::create(const std::vector<ControlPlan>& controls) {
  const std::wstring form = L"KitHost";
  for (const ControlPlan& c : controls) {
    ExuiBinding binding{};
    binding.size = sizeof binding;
    binding.name = utf16(c.name);
    binding.form = utf16(form);
    binding.angle = c.angle;
    binding.transparency = c.transparency;
    binding.takesPointer = c.takesPointer ? 1 : 0;
    // Declared outside the branch because the binding points into these bytes until the create
    // call below; the same goes for the face string.
    std::vector<uint8_t> png;
    if (c.kind == kit::ControlKind::PictureBox) {
      png = readFile(c.picturePath);
      binding.picture = png.empty() ? nullptr : png.data();
      binding.pictureSize = static_cast<uint32_t>(png.size());
    }
    const std::wstring face = kLabelFace;
    if (c.kind == kit::ControlKind::Label) {
      binding.text = utf16(c.text);
      binding.fontFace = utf16(face);
      binding.fontSize = kLabelPoints;
      binding.textColor = kLabelColour;
    }
    kit::PreparedWork ahead;
    if (!c.aheadPicturePath.empty()) {
      const std::vector<uint8_t> aheadPng = readFile(c.aheadPicturePath);
      ahead = kit_.preparePicture(aheadPng.data(), static_cast<uint32_t>(aheadPng.size()),
                                  c.aheadBox, kit::kLayoutDpi);
      // Not fatal: the control is still created, just with empty work.
      if (!ahead) printLine(L"no work ahead for " + c.name);
    }
    Entry entry{c.name, kit_.create(c.kind, host_, c.rect, binding, std::move(ahead)), c.kind};
    if (!entry.control) {
      printLine(L"failed " + c.name);
      continue;
    }
    // Has to run before the entry is moved into the list, as it reads the control's handle from
    // it.
    logEvents(entry, c.kind);
    printLine(L"created " + c.name);
    entries_.push_back(std::move(entry));
  }
}

void logEvent(const std::wstring& name, int32_t code, int32_t a1, int32_t a2, int32_t a3,
              int32_t a4) {
  // Five numbers of at most 12 characters each, such as " -2147483648", make 60 plus the
  // terminator, so 96 is enough.
  wchar_t numbers[96];
  std::swprintf(numbers, 96, L" %d %d %d %d %d", code, a1, a2, a3, a4);
  printLine(L"event " + name + numbers);
}

kit::EventDispatch::CodeBase codeBaseOf(kit::ControlKind kind) {
  return kind == kit::ControlKind::Window ? kit::EventDispatch::CodeBase::Window
                                          : kit::EventDispatch::CodeBase::Control;
}

int32_t codeOf(kit::ControlKind kind, int32_t number) {
  return (kind == kit::ControlKind::Window ? EXUI_EVENT_BASE_WINDOW : EXUI_EVENT_BASE) + number;
}

void HostScene::bindLogger(ExuiControl handle, kit::ControlKind kind, const std::wstring& name,
                           int32_t number) {
  const int32_t code = codeOf(kind, number);
  kit_.events().bind(handle, codeBaseOf(kind), number,
                     [name, code](int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
                       logEvent(name, code, a1, a2, a3, a4);
                     });
}

void HostScene::logEvents(const Entry& entry, kit::ControlKind kind) {
  for (int32_t number = 0; number <= lastEventNumber(kind); ++number)
    bindLogger(entry.control->handle(), kind, entry.name, number);
}

void HostScene::destroy(const std::wstring& name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->name == name) {
      // Erasing releases the control and invalidates the iterator, hence the return right after.
      // The name is read again for the log, so it must not be the entry's own string.
      entries_.erase(it);
      printLine(L"destroyed " + name);
      return;
    }
  }
  printLine(L"destroyed " + name + L" -> no such control");
}

void HostScene::bindHandlers(const std::vector<HandlerPlan>& handlers) {
  for (const HandlerPlan& h : handlers) {
    const Entry* entry = nullptr;
    for (const Entry& e : entries_) {
      // There is no break, so among controls of the same name the last one gets the handler, while
      // find and destroy take the first.
      if (e.name == h.control) entry = &e;
    }
    // A control that failed to be created has no entry, and its handlers are skipped without a log
    // line.
    if (!entry) continue;
    const ExuiControl handle = entry->control->handle();
    const kit::ControlKind kind = entry->kind;
    const std::wstring name = entry->name;
    const int32_t number = h.event, code = codeOf(kind, number);
    if (h.action == L"close") {
      // Captures are copies, since the plan and these locals may be gone when the event comes. The
      // scene itself is captured by pointer and must outlive the binding.
      kit_.events().bind(handle, codeBaseOf(kind), number,
                         [this, name, code](int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
                           // Each handler logs the event first, in the same form as the logger it
                           // replaced, so the log shows the event before its effect.
                           logEvent(name, code, a1, a2, a3, a4);
                           printLine(L"closing the window");
                           // Windows lets only the thread that created a window destroy it, so the
                           // event has to arrive on that thread.
                           DestroyWindow(host_);
                         });
    } else if (h.action == L"destroy") {
      kit_.events().bind(handle, codeBaseOf(kind), number,
                         [this, name, code, target = h.value](int32_t a1, int32_t a2,
                                                              int32_t a3, int32_t a4) {
                           logEvent(name, code, a1, a2, a3, a4);
                           destroy(target);
                         });
    } else {
      kit_.events().bind(handle, codeBaseOf(kind), number,
                         [this, handle, kind, name, number, code, held = h.value](
                             int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
                           logEvent(name, code, a1, a2, a3, a4);
                           // Replaces this handler while it is still running; the next such event
                           // is only logged.
                           bindLogger(handle, kind, name, number);
                           // Still this handler's own copy, though it is no longer bound.
                           printLine(L"rebound " + held);
                         });
    }
  }
}

// The pointer stays owned by the entry and is good only until that control is destroyed; null
// means no such name.
kit::KitControl* HostScene::find(const std::wstring& name) const {
  for (const Entry& e : entries_) {
    if (e.name == name) return e.control.get();
  }
  return nullptr;
}

void HostScene::apply(const StepPlan& step) {
  kit::KitControl* c = find(step.control);
  const std::wstring head = L"step " + step.control + L" " + step.property + L" " + step.value;
  if (!c) {
    printLine(head + L" -> no such control");
    return;
  }
  // Parsed for titles as well, where the result is simply not used; a value without leading digits
  // gives 0.
  const int32_t number = static_cast<int32_t>(std::wcstol(step.value.c_str(), nullptr, 10));
  std::wstring readBack;
  if (step.property == L"angle") {
    c->setAngle(number);
    readBack = std::to_wstring(c->angle());
  } else if (step.property == L"transparency") {
    c->setTransparency(number);
    readBack = std::to_wstring(c->transparency());
  } else if (step.property == L"left") {
    // A position is written as a pair, so the other coordinate is taken from the control: "left
    // 40" with top at 10 writes {40, 10}.
    c->setPosition({number, c->rect().top});
    readBack = std::to_wstring(c->rect().left);
  } else if (step.property == L"top") {
    c->setPosition({c->rect().left, number});
    readBack = std::to_wstring(c->rect().top);
  } else if (step.property == L"title") {
    c->setTitle(toCodePage936(step.value).c_str());
    // The title is not read back, so this only tells that the call was made.
    readBack = L"written";
  } else {
    readBack = L"unknown property";
  }
  printLine(head + L" -> " + readBack);
}

}  // namespace kit_host
