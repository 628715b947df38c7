/*
 * Answers screen readers' WM_GETOBJECT requests with one COM object that describes the client
 * area, the fish and the counter. AccessibleWindow loads the runtime and makes the object at the
 * first request for the client object, and each later request is served by the same one. Calls
 * that name a child turn its VARIANT into a Part first, then read the form, the window or fixed
 * names. The object only borrows the form and the widget: detach() clears both pointers, and from
 * then on calls that need them return CO_E_OBJNOTCONNECTED. The end runs in a fixed order: detach,
 * cut off remote clients, release the object, and only then let the runtime go.
 */
#include "merit_accessible.h"

#include <utility>

#include "accessible_parts.h"

namespace merit::win32 {
namespace {

using access::Part;

// Only a VT_I4 id can name a part. A variant of another type, or an id that partFromId does not
// know, gives nothing, and callers turn that into E_INVALIDARG.
std::optional<Part> partOf(const VARIANT& child) {
  if (child.vt != VT_I4) return std::nullopt;
  return access::partFromId(child.lVal);
}

// The enum's numeric value is the child id clients receive and later send back to partOf, so
// renumbering Part changes what screen readers see and must stay in step with partFromId.
void setChild(VARIANT* out, Part part) {
  out->vt = VT_I4;
  out->lVal = static_cast<LONG>(part);
}

void setLong(VARIANT* out, LONG value) {
  out->vt = VT_I4;
  out->lVal = value;
}

std::optional<access::Direction> directionOf(LONG navDir) {
  using enum access::Direction;
  switch (navDir) {
    case NAVDIR_UP: return Up;
    case NAVDIR_DOWN: return Down;
    case NAVDIR_LEFT: return Left;
    case NAVDIR_RIGHT: return Right;
    case NAVDIR_NEXT: return Next;
    case NAVDIR_PREVIOUS: return Previous;
    case NAVDIR_FIRSTCHILD: return FirstChild;
    case NAVDIR_LASTCHILD: return LastChild;
    default: return std::nullopt;
  }
}

}  // namespace

// Children are simple elements (ids 1 and 2), not objects of their own.
class MeritAccessible final : public IAccessible {
 public:
  MeritAccessible(HWND window, const AccessibilityRuntime& runtime, Win32Form& form,
                  MeritWidget& widget, winapi::ComPtr<IAccessible> standard)
      : window_(window),
        runtime_(runtime),
        form_(&form),
        widget_(&widget),
        standard_(std::move(standard)) {}

  // The program is going away: answer nothing more and let go of the standard object.
  void detach() {
    // This runs twice when AccessibleWindow ends the object and Release() later drops the last
    // reference; the second run finds everything cleared already.
    form_ = nullptr;
    widget_ = nullptr;
    standard_.reset();
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // One pointer serves all three ids because IAccessible derives from IDispatch, which derives
    // from IUnknown.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because references_ is gone once the object has deleted
    // itself.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      detach();
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  // IDispatch: clients call IAccessible directly; no type information is offered.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                   EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!form_) return CO_E_OBJNOTCONNECTED;
    // Only the system's standard object knows the parent. Without it the answer is S_FALSE with a
    // null parent.
    return standard_ ? standard_->get_accParent(parent) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = access::kChildCount;
    return form_ ? S_OK : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!form_) return CO_E_OBJNOTCONNECTED;
    const auto part = partOf(child);
    // The window is not its own child, so its id is refused here. A real child gets S_FALSE and
    // null, which tells the client to keep using this object with the child's id.
    if (!part || *part == Part::Window) return E_INVALIDARG;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return text(child, name, [this](Part part) -> std::optional<std::u16string> {
      switch (part) {
        case Part::Window: return std::u16string(access::kWindowName);
        case Part::Fish: return std::u16string(access::kFishName);
        // Read at the moment of the call, so the name follows the counter. form_ cannot be null
        // here, since text() checks it before calling the lambda.
        case Part::Counter: return form_->counterText();
      }
      return std::nullopt;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    // The empty optional makes text() answer S_FALSE for a valid part, while a bad child id still
    // gets E_INVALIDARG. The description, help and shortcut below work the same way.
    return text(child, value, [](Part) { return std::optional<std::u16string>(); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return text(child, description, [](Part) { return std::optional<std::u16string>(); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return text(child, help, [](Part) { return std::optional<std::u16string>(); });
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return text(child, shortcut, [](Part) { return std::optional<std::u16string>(); });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return text(child, action, [](Part part) {
      return part == Part::Fish ? std::optional(std::u16string(access::kKnockAction))
                                : std::nullopt;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    if (!form_) return CO_E_OBJNOTCONNECTED;
    return partOf(child) ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    VariantInitLocal(role);
    if (!form_) return CO_E_OBJNOTCONNECTED;
    const auto part = partOf(child);
    if (!part) return E_INVALIDARG;
    setLong(role, *part == Part::Window ? ROLE_SYSTEM_CLIENT
                  : *part == Part::Fish ? ROLE_SYSTEM_PUSHBUTTON
                                        : ROLE_SYSTEM_STATICTEXT);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    VariantInitLocal(state);
    if (!form_) return CO_E_OBJNOTCONNECTED;
    const auto part = partOf(child);
    if (!part) return E_INVALIDARG;
    // The keys act on the fish whenever the window has the keyboard.
    const LONG focus = GetFocus() == window_ ? STATE_SYSTEM_FOCUSED : 0;
    // The | binds tighter than ?:, so focus is added for the window and the fish but not for the
    // counter. With the keyboard here and the window visible, the fish reports FOCUSABLE and
    // FOCUSED, the counter READONLY alone. GetFocus sees only the calling thread's queue, so this
    // has to run on the window's thread.
    LONG bits = *part == Part::Counter ? STATE_SYSTEM_READONLY : STATE_SYSTEM_FOCUSABLE | focus;
    if (!IsWindowVisible(window_)) bits |= STATE_SYSTEM_INVISIBLE;
    setLong(state, bits);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override {
    if (!focused) return E_POINTER;
    VariantInitLocal(focused);
    if (!form_) return CO_E_OBJNOTCONNECTED;
    if (GetFocus() != window_) return S_FALSE;
    setChild(focused, Part::Fish);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override {
    if (!selected) return E_POINTER;
    VariantInitLocal(selected);
    return form_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override {
    if (!form_) return CO_E_OBJNOTCONNECTED;
    return partOf(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    if (!form_) return CO_E_OBJNOTCONNECTED;
    const auto part = partOf(child);
    if (!part) return E_INVALIDARG;
    // Client pixels at the window's DPI, then screen pixels: where the part is drawn.
    const kit::DeviceRect b = *part == Part::Window ? form_->deviceBox(ControlName::MeritWindow)
                                                    : access::boxOf(*form_, *part);
    // MapWindowPoints moves points, not sizes, so the box becomes two corners and the size is
    // taken from them again afterwards. Left 10 and width 30 give 10 and 40; with the client area
    // at screen x 200 they become 210 and 240, and the width is 30 again.
    RECT box{b.left, b.top, b.left + b.width, b.top + b.height};
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&box), 2);
    *left = box.left;
    *top = box.top;
    *width = box.right - box.left;
    *height = box.bottom - box.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG navDir, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInitLocal(end);
    if (!form_) return CO_E_OBJNOTCONNECTED;
    const auto from = partOf(start);
    const auto direction = directionOf(navDir);
    if (!from || !direction) return E_INVALIDARG;
    const bool intoChildren = *direction == access::Direction::FirstChild ||
                              *direction == access::Direction::LastChild;
    if (*from == Part::Window && !intoChildren) {
      // Beside the client area: the window's frame knows its neighbours.
      return standard_ ? standard_->accNavigate(navDir, start, end) : S_FALSE;
    }
    // The parts are leaves, so asking for a first or last child of one is an error, not an empty
    // answer.
    if (*from != Part::Window && intoChildren) return E_INVALIDARG;
    const auto to = access::navigate(*from, *direction);
    // No neighbour that way: end stays VT_EMPTY, as set at the top.
    if (!to) return S_FALSE;
    setChild(end, *to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    VariantInitLocal(hit);
    if (!form_) return CO_E_OBJNOTCONNECTED;
    POINT p{x, y};
    ScreenToClient(window_, &p);
    RECT client{};
    GetClientRect(window_, &client);
    // PtInRect leaves out the right and bottom edges: a client area 200 wide takes x from 0 to
    // 199.
    if (!PtInRect(&client, p)) return S_FALSE;
    // A point on neither part still belongs to the client area, so the window itself is the
    // answer.
    setChild(hit, access::childAt(*form_, {p.x, p.y}).value_or(Part::Window));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    // Checked in place of form_ because the widget is what gets used; detach() clears the two
    // together.
    if (!widget_) return CO_E_OBJNOTCONNECTED;
    const auto part = partOf(child);
    if (!part) return E_INVALIDARG;
    if (*part != Part::Fish) return DISP_E_MEMBERNOTFOUND;
    try {
      widget_->knock();
    } catch (...) {
      return E_FAIL;  // the system's call, not the program, hears of it
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that only Release() can destroy the object while clients may still hold
  // references.
  ~MeritAccessible() = default;

  // VariantInit lives in oleaut32, which is loaded only with the runtime.
  static void VariantInitLocal(VARIANT* v) { v->vt = VT_EMPTY; }

  // A text property: S_FALSE with no string where the part has none.
  template <typename Of>
  HRESULT text(const VARIANT& child, BSTR* out, Of of) {
    // The order matters: the out pointer is cleared before any failure can return, and the form
    // and the part are checked before the lambda runs.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!form_) return CO_E_OBJNOTCONNECTED;
    const auto part = partOf(child);
    if (!part) return E_INVALIDARG;
    // The system calls in here: no exception may leave (a text that cannot be had is
    // memory that could not be).
    try {
      const std::optional<std::u16string> value = of(*part);
      if (!value) return S_FALSE;
      *out = runtime_.string(*value);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    // A null string from the runtime counts as a failed allocation.
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  // Starts at 1 for the creator, which hands that reference to object_ through attach().
  LONG references_ = 1;
  HWND window_;
  // Owned by AccessibleWindow, which a client's reference may outlive. It is used only in text(),
  // behind the form_ check, so a detached object never reaches it.
  const AccessibilityRuntime& runtime_;
  Win32Form* form_;
  MeritWidget* widget_;
  winapi::ComPtr<IAccessible> standard_;  // the system's client object
};

AccessibleWindow::AccessibleWindow(HWND window, Win32Form& form, MeritWidget& widget)
    : window_(window), form_(form), widget_(widget) {}

std::optional<LRESULT> AccessibleWindow::answer(WPARAM wParam, LPARAM lParam) {
  // Object ids are signed 32-bit values, and a 64-bit lParam may carry one with or without its
  // sign extended. Cutting it to 32 bits first makes both 0x00000000FFFFFFFC and
  // 0xFFFFFFFFFFFFFFFC equal OBJID_CLIENT, which is -4.
  if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) return std::nullopt;
  if (!object_ && !tried_) {
    // Set before loading, so a failed load is not repeated at every request; the system's default
    // handling answers from then on.
    tried_ = true;
    runtime_ = AccessibilityRuntime::load();
    if (runtime_) {
      winapi::ComPtr<IAccessible> standard;
      // Failure here is not fatal: the object works without the standard one, and only the parent
      // and the window's neighbours go unanswered.
      if (FAILED(runtime_->standardObject(window_, OBJID_CLIENT, __uuidof(IAccessible),
                                          standard.putVoid()))) {
        standard.reset();
      }
      object_.attach(new MeritAccessible(window_, *runtime_, form_, widget_, std::move(standard)));
    }
  }
  if (!object_) return std::nullopt;
  // object_ is only made once runtime_ is loaded, so runtime_ needs no check. The result is made
  // anew for each request, as LresultFromObject requires.
  return runtime_->resultFromObject(__uuidof(IAccessible), wParam, object_.get());
}

void AccessibleWindow::focusMoved() {
  // Uses the same child id that get_accFocus returns. It needs neither the runtime nor the object,
  // so it works before any client has asked.
  NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, static_cast<LONG>(Part::Fish));
}

AccessibleWindow::~AccessibleWindow() {
  if (!object_) return;
  // Detached first, so a call arriving while COM disconnects finds no form or widget to use. The
  // disconnect needs both the object and the runtime alive.
  object_->detach();
  runtime_->disconnect(object_.get());
  object_.reset();  // before the runtime goes
}

}  // namespace merit::win32
