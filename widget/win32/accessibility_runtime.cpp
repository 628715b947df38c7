#include "accessibility_runtime.h"

#include "system_library.h"

namespace merit::win32 {

std::unique_ptr<AccessibilityRuntime> AccessibilityRuntime::load() {
  using winapi::bindFunction;
  std::unique_ptr<AccessibilityRuntime> r(new AccessibilityRuntime);
  r->com_ = winapi::ComRuntime::load();
  r->oleaut32_ = winapi::loadSystemLibrary(L"oleaut32.dll");
  r->oleacc_ = winapi::loadSystemLibrary(L"oleacc.dll");
  if (!r->com_ ||
      !bindFunction(r->oleaut32_.get(), "SysAllocStringLen", r->sysAllocStringLen_) ||
      !bindFunction(r->oleacc_.get(), "LresultFromObject", r->lresultFromObject_) ||
      !bindFunction(r->oleacc_.get(), "CreateStdAccessibleObject",
                    r->createStdAccessibleObject_)) {
    return nullptr;
  }
  // Handing the object to another process marshals it, which needs an apartment.
  // A thread already in the multithreaded apartment can marshal as it is.
  r->apartment_.emplace(*r->com_, COINIT_APARTMENTTHREADED);
  if (!r->apartment_->usable()) return nullptr;
  return r;
}

BSTR AccessibilityRuntime::string(std::u16string_view text) const {
  return sysAllocStringLen_(reinterpret_cast<const wchar_t*>(text.data()),
                            static_cast<UINT>(text.size()));
}

}  // namespace merit::win32
