// ExuiKrnln.dll's exported functions. A control handle that comes in is looked up among the
// controls this engine made, so a foreign or destroyed one is an error, not a wild pointer
// (though a destroyed control's address may come back as a later control's); a host must
// be a window. The pointers that come with a call (bindings, property values) are trusted.
// No exception leaves an export (the program has a C++ runtime of its own): whatever
// throws, an allocation that fails above all, comes back as the export's error result.
#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>
#include <memory>
#include <string>
#include <type_traits>

#include "code_page_936.h"
#include "exui_abi.h"
#include "fitted_png.h"
#include "host_surface.h"
#include "prepared_work.h"

namespace {

using exui::ControlKind;
using exui::win32::ControlEntry;
using exui::win32::HostSurface;
using exui::win32::PreparedPicture;
using exui::win32::PreparedText;
using exui::win32::PreparedWork;

// All the state behind the exports. Both maps are keyed by the address of the object they own, and
// that address is the handle the host gets, so checking a handle is a key lookup that never reads
// through it.
struct Engine {
  // A destroyed window's surface lives on until its last control goes; one that is
  // delivering an event when that happens is kept alive by the delivery itself.
  std::vector<std::shared_ptr<HostSurface>> hosts;
  std::map<const ControlEntry*, std::unique_ptr<ControlEntry>> controls;
  std::map<const PreparedWork*, std::unique_ptr<PreparedWork>> prepared;
};

Engine& engine() {
  static Engine e;
  return e;
}

// The argument serves only as a key; what comes back is the engine's own pointer. A null handle
// gives null too, as no entry has that address.
ControlEntry* find(ExuiControl handle) {
  auto& controls = engine().controls;
  auto it = controls.find(static_cast<const ControlEntry*>(handle));
  return it == controls.end() ? nullptr : it->second.get();
}

// The prepared work a handle names, out of the engine's keeping; null for none.
std::unique_ptr<PreparedWork> takePrepared(ExuiPrepared handle) {
  auto& prepared = engine().prepared;
  auto it = prepared.find(static_cast<const PreparedWork*>(handle));
  if (it == prepared.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the work with its map node. With the
  // node gone the handle is spent, and naming it again finds nothing.
  std::unique_ptr<PreparedWork> work = std::move(it->second);
  prepared.erase(it);
  return work;
}

ExuiPrepared keepPrepared(std::unique_ptr<PreparedWork> work) {
  // Read before the move, as work is empty once the map has it.
  PreparedWork* handle = work.get();
  engine().prepared.emplace(handle, std::move(work));
  return handle;
}

// Work of the given kind, or null (none, or work for another kind of control).
template <typename Work>
std::unique_ptr<Work> preparedAs(std::unique_ptr<PreparedWork>& work) {
  // Ownership passes only after the cast has succeeded. On a mismatch the work stays in the
  // caller's pointer, so create() can still try it as another kind.
  if (!dynamic_cast<Work*>(work.get())) return nullptr;
  return std::unique_ptr<Work>(static_cast<Work*>(work.release()));
}

std::u16string copyText(const uint16_t* text) {
  if (!text) return {};
  std::u16string s;
  for (; *text; ++text) s.push_back(static_cast<char16_t>(*text));
  return s;
}

template <typename Result, typename Body>
Result guarded(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// Erasing lets go of the engine's shared pointer, which frees the surface unless a message in
// progress holds another, so callers must not touch host afterwards.
void dropIfEmpty(HostSurface* host) {
  if (host->empty()) std::erase_if(engine().hosts, [&](const auto& h) { return h.get() == host; });
}

// The settings are built and checked before a surface is looked up or made, so a refused argument,
// picture or title leaves no new surface behind. A null binding is accepted and leaves the
// settings at their defaults apart from kind and bounds.
ExuiControl create(ControlKind kind, ExuiHostWindow host, int32_t left, int32_t top,
                   int32_t width, int32_t height, ExuiEventCallback callback,
                   const ExuiBinding* binding) {
  // The caller states the size of the structure it filled. A smaller one would lack fields read
  // below, so it is refused; a larger one passes and its extra fields go unread.
  if (binding && binding->size < sizeof(ExuiBinding)) return nullptr;
  // Taken whatever comes of the creation; waited for (if still running) when it goes.
  std::unique_ptr<PreparedWork> prepared = binding ? takePrepared(binding->prepared) : nullptr;
  HWND window = static_cast<HWND>(host);
  if (!IsWindow(window) || width < 0 || height < 0) return nullptr;

  exui::ControlSettings settings;
  settings.kind = kind;
  settings.bounds = {left, top, left + width, top + height};
  if (binding) {
    settings.transparency = binding->transparency;
    settings.angle = binding->angle;
    settings.takesPointer = binding->takesPointer != 0;
    if (kind == ControlKind::PictureBox) {
      if (!binding->picture) return nullptr;
      const uint8_t* given = binding->picture;
      auto ahead = preparedAs<PreparedPicture>(prepared);
      // The four-iterator form of equal also fails when the lengths differ, so the work is used
      // only when its PNG is byte for byte the one given.
      if (ahead && !std::equal(given, given + binding->pictureSize, ahead->png().begin(),
                               ahead->png().end())) {
        ahead.reset();  // begun for another picture
      }
      if (ahead) {
        if (!ahead->ok()) return nullptr;  // as the decoding here would have failed
        settings.prefitted = ahead->takeFitted();
        settings.encodedPicture = ahead->takePng();
      } else {
        // As the work ahead does it: fitted straight from the PNG, never whole at full size.
        settings.prefitted =
            exui::decodeFitted(given, binding->pictureSize, settings.bounds.size());
        if (!settings.prefitted) return nullptr;
        settings.encodedPicture.assign(given, given + binding->pictureSize);
      }
    }
    if (kind == ControlKind::Label) {
      settings.text = copyText(binding->text);
      // The label carries its title twice, as UTF-16 text and as the code page 936 bytes that the
      // title property exchanges. Text that cannot be converted fails the creation.
      auto title = winapi::toCodePage936(settings.text);
      if (!title) return nullptr;
      settings.title = std::move(*title);
      settings.font = {copyText(binding->fontFace), binding->fontSize, binding->fontStyle};
      settings.textColor = binding->textColor;
    }
  }

  auto& e = engine();
  // One surface serves all the controls on a window. A surface whose window was destroyed reports
  // null and cannot match, since IsWindow() has already ruled out a null window here.
  auto it = std::find_if(e.hosts.begin(), e.hosts.end(),
                         [&](const auto& h) { return h->window() == window; });
  HostSurface* surface = nullptr;
  if (it != e.hosts.end()) {
    surface = it->get();
  } else {
    auto made = std::make_shared<HostSurface>(window);
    if (!made->attached()) return nullptr;  // it would never paint nor hear the pointer
    surface = e.hosts.emplace_back(std::move(made)).get();
  }
  // Done for the whole surface, so labels already on it are drawn by the new rasterizer too. Work
  // of another kind is left in prepared and destroyed on return.
  if (auto text = preparedAs<PreparedText>(prepared)) surface->adoptText(text->take());
  try {
    auto entry = std::make_unique<ControlEntry>();
    entry->host = surface;
    entry->kind = kind;
    entry->callback = callback;
    entry->control = surface->scene().add(std::move(settings));
    ControlEntry* handle = entry.get();
    // entry is declared outside this block so that it is still alive in the handler, where
    // remove() reads its control.
    try {
      surface->add(handle);
      e.controls.emplace(handle, std::move(entry));
    } catch (...) {
      // The control is in the scene by now even if add() threw. Removing an entry that never
      // reached the surface's list does no harm there.
      surface->remove(handle);
      throw;
    }
    return handle;
  } catch (...) {
    // A surface made for this control alone would otherwise stay hooked to the window with nothing
    // on it.
    dropIfEmpty(surface);
    throw;
  }
}

// What value points to depends on index: an int32_t for transparency and angle, a char pointer for
// the title. The change goes to the scene only and reaches the window at the next
// ControlUpdateCache or WM_PAINT.
int32_t setProperty(ControlEntry& c, int32_t index, void* value) {
  exui::Scene& scene = c.host->scene();
  switch (index) {
    case EXUI_PROP_TRANSPARENCY:
      scene.setTransparency(c.control, *static_cast<const int32_t*>(value));
      return EXUI_OK;
    case EXUI_PROP_ANGLE:
      if (c.kind != ControlKind::PictureBox) return EXUI_ERROR;
      scene.setAngle(c.control, *static_cast<const int32_t*>(value));
      return EXUI_OK;
    case EXUI_PROP_TITLE: {
      if (c.kind != ControlKind::Label) return EXUI_ERROR;
      // value holds the address of a char pointer, not of the characters, hence the double
      // indirection. A null char pointer is taken as an empty title.
      const char* bytes = *static_cast<const char* const*>(value);
      std::string copy = bytes ? bytes : "";
      if (copy == scene.title(c.control)) return EXUI_OK;
      auto text = winapi::fromCodePage936(copy);
      if (!text) return EXUI_ERROR;  // the label keeps the text it had
      scene.setTitle(c.control, std::move(copy), std::move(*text));
      return EXUI_OK;
    }
    default:
      return EXUI_ERROR;
  }
}

// The title comes out as a pointer with no characters copied. The caller must not free it, nor use
// it after the title has changed or the control is gone.
int32_t getProperty(ControlEntry& c, int32_t index, void* value) {
  const exui::Scene& scene = c.host->scene();
  switch (index) {
    case EXUI_PROP_TRANSPARENCY:
      *static_cast<int32_t*>(value) = scene.transparency(c.control);
      return EXUI_OK;
    case EXUI_PROP_ANGLE:
      if (c.kind != ControlKind::PictureBox) return EXUI_ERROR;
      *static_cast<int32_t*>(value) = scene.angle(c.control);
      return EXUI_OK;
    case EXUI_PROP_TITLE:
      if (c.kind != ControlKind::Label) return EXUI_ERROR;
      *static_cast<const char**>(value) = scene.title(c.control).c_str();
      return EXUI_OK;
    default:
      return EXUI_ERROR;
  }
}

}  // namespace

extern "C" {

// The kit announces its version here; this engine draws every version alike, so nothing
// is kept.
__declspec(dllexport) int32_t EXUI_CALL CallInternalFunction_Ex(int32_t, void*, int32_t,
                                                                 int32_t, int32_t) {
  return 0;
}

__declspec(dllexport) ExuiControl EXUI_CALL CreateControl_WindowEx(
    int32_t, ExuiHostWindow host, int32_t left, int32_t top, int32_t width, int32_t height,
    ExuiEventCallback callback, const ExuiBinding* binding) {
  return guarded<ExuiControl>(nullptr, [&] {
    return create(ControlKind::Window, host, left, top, width, height, callback, binding);
  });
}

__declspec(dllexport) ExuiControl EXUI_CALL CreateControl_PictureBoxEx(
    int32_t, ExuiHostWindow host, int32_t left, int32_t top, int32_t width, int32_t height,
    ExuiEventCallback callback, const ExuiBinding* binding) {
  return guarded<ExuiControl>(nullptr, [&] {
    return create(ControlKind::PictureBox, host, left, top, width, height, callback, binding);
  });
}

__declspec(dllexport) ExuiControl EXUI_CALL CreateControl_LabelEx(
    int32_t, ExuiHostWindow host, int32_t left, int32_t top, int32_t width, int32_t height,
    ExuiEventCallback callback, const ExuiBinding* binding) {
  return guarded<ExuiControl>(nullptr, [&] {
    return create(ControlKind::Label, host, left, top, width, height, callback, binding);
  });
}

// The PNG is copied before the call returns, so the caller may free its buffer at once. The handle
// then goes into a binding's prepared field for a create call, or to DropPrepared.
__declspec(dllexport) ExuiPrepared EXUI_CALL PrepareControl_PictureBoxEx(const uint8_t* png,
                                                                         uint32_t pngSize,
                                                                         int32_t width,
                                                                         int32_t height) {
  return guarded<ExuiPrepared>(nullptr, [&]() -> ExuiPrepared {
    if (!png || width < 0 || height < 0) return nullptr;
    return keepPrepared(std::make_unique<PreparedPicture>(
        std::vector<uint8_t>(png, png + pngSize), exui::Size{width, height}));
  });
}

// dpi should be that of the window the label will go on, as the rasterizer keeps its fonts by DPI
// as well as by face, size and style: one warmed up at 96 is not found at 144.
__declspec(dllexport) ExuiPrepared EXUI_CALL PrepareControl_LabelEx(const uint16_t* text,
                                                                    const uint16_t* fontFace,
                                                                    int32_t fontSize,
                                                                    uint32_t fontStyle,
                                                                    int32_t dpi) {
  return guarded<ExuiPrepared>(nullptr, [&]() -> ExuiPrepared {
    if (dpi <= 0) return nullptr;
    return keepPrepared(std::make_unique<PreparedText>(
        copyText(text), exui::FontSpec{copyText(fontFace), fontSize, fontStyle, dpi}));
  });
}

// The work is destroyed within the return statement, and the call waits there if it is still
// running. A handle already dropped, or used up by a create call, gives EXUI_ERROR.
__declspec(dllexport) int32_t EXUI_CALL DropPrepared(ExuiPrepared work) {
  return guarded<int32_t>(EXUI_ERROR, [&]() -> int32_t {
    return takePrepared(work) ? EXUI_OK : EXUI_ERROR;
  });
}

// The scene takes edges, not sizes: x 10, y 20, width 100 and height 50 become 10, 20, 110, 70.
__declspec(dllexport) int32_t EXUI_CALL ControlSetRect(ExuiControl control, int32_t x,
                                                        int32_t y, int32_t width,
                                                        int32_t height) {
  return guarded<int32_t>(EXUI_ERROR, [&]() -> int32_t {
    ControlEntry* c = find(control);
    if (!c || width < 0 || height < 0) return EXUI_ERROR;
    c->host->scene().setBounds(c->control, {x, y, x + width, y + height});
    return EXUI_OK;
  });
}

__declspec(dllexport) int32_t EXUI_CALL ControlSendMessage(ExuiControl control,
                                                            int32_t message, int32_t index,
                                                            void* value, int32_t, int32_t) {
  return guarded<int32_t>(EXUI_ERROR, [&]() -> int32_t {
    ControlEntry* c = find(control);
    // setProperty() and getProperty() go straight through value, so null has to be turned away
    // here.
    if (!c || !value) return EXUI_ERROR;
    if (message == EXUI_MSG_SET_PROPERTY) return setProperty(*c, index, value);
    if (message == EXUI_MSG_GET_PROPERTY) return getProperty(*c, index, value);
    return EXUI_ERROR;
  });
}

__declspec(dllexport) int32_t EXUI_CALL ControlUpdateCache() {
  return guarded<int32_t>(EXUI_ERROR, []() -> int32_t {
    for (auto& host : engine().hosts) host->updateNow();
    return EXUI_OK;
  });
}

// x and y are client coordinates. EXUI_OK with a null hit means that no control takes the point or
// that the window has no surface. The result is cleared before the window is checked, so a bad
// window leaves it null as well.
__declspec(dllexport) int32_t EXUI_CALL ControlHitTest(ExuiHostWindow host, int32_t x,
                                                        int32_t y, ExuiControl* hit) {
  return guarded<int32_t>(EXUI_ERROR, [&]() -> int32_t {
    if (!hit) return EXUI_ERROR;
    *hit = nullptr;
    HWND window = static_cast<HWND>(host);
    if (!window || !IsWindow(window)) return EXUI_ERROR;
    for (const auto& surface : engine().hosts) {
      if (surface->window() == window) *hit = surface->entryAt({x, y});
    }
    return EXUI_OK;
  });
}

__declspec(dllexport) int32_t EXUI_CALL ControlGetDrawnRect(ExuiControl control,
                                                             ExuiRect* rect) {
  return guarded<int32_t>(EXUI_ERROR, [&]() -> int32_t {
    ControlEntry* c = find(control);
    if (!c || !rect) return EXUI_ERROR;
    // Turned back from edges to place and size: 10, 20, 110, 70 gives 10, 20, 100, 50. An empty
    // rectangle comes out as all zeros, without its position.
    const exui::Rect r = c->host->scene().drawnBounds(c->control);
    *rect = r.empty() ? ExuiRect{} : ExuiRect{r.left, r.top, r.width(), r.height()};
    return EXUI_OK;
  });
}

__declspec(dllexport) int32_t EXUI_CALL ControlDestroy(ExuiControl control) {
  return guarded<int32_t>(EXUI_ERROR, [&]() -> int32_t {
    ControlEntry* c = find(control);
    if (!c) return EXUI_ERROR;
    // The order matters: remove() reads the entry's control, the erase then frees the entry, and
    // only the host pointer saved here is left for dropIfEmpty().
    HostSurface* host = c->host;
    host->remove(c);
    engine().controls.erase(c);
    dropIfEmpty(host);
    return EXUI_OK;
  });
}

}  // extern "C"

// The exports must match the types the program binds them to.
static_assert(std::is_same_v<decltype(&CallInternalFunction_Ex), ExuiCallInternalFunctionFn>);
// The three creators share one pointer type, so their parameter lists have to change together.
static_assert(std::is_same_v<decltype(&CreateControl_WindowEx), ExuiCreateControlFn>);
static_assert(std::is_same_v<decltype(&CreateControl_PictureBoxEx), ExuiCreateControlFn>);
static_assert(std::is_same_v<decltype(&CreateControl_LabelEx), ExuiCreateControlFn>);
static_assert(std::is_same_v<decltype(&ControlSetRect), ExuiControlSetRectFn>);
static_assert(std::is_same_v<decltype(&ControlSendMessage), ExuiControlSendMessageFn>);
static_assert(std::is_same_v<decltype(&ControlUpdateCache), ExuiControlUpdateCacheFn>);
static_assert(std::is_same_v<decltype(&ControlDestroy), ExuiControlDestroyFn>);
static_assert(std::is_same_v<decltype(&ControlHitTest), ExuiControlHitTestFn>);
static_assert(std::is_same_v<decltype(&ControlGetDrawnRect), ExuiControlGetDrawnRectFn>);
static_assert(std::is_same_v<decltype(&PrepareControl_PictureBoxEx), ExuiPreparePictureFn>);
static_assert(std::is_same_v<decltype(&PrepareControl_LabelEx), ExuiPrepareTextFn>);
static_assert(std::is_same_v<decltype(&DropPrepared), ExuiDropPreparedFn>);
