#include "accessibility_runtime.h"

#include <string>

namespace merit::win32 {
namespace {

template <typename Fn>
bool bind(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return fn != nullptr;
}

// By full path: a file of the same name beside the program must not be taken instead.
winapi::UniqueModule loadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return winapi::UniqueModule(LoadLibraryW(path.c_str()));
}

}  // namespace

std::unique_ptr<AccessibilityRuntime> AccessibilityRuntime::load() {
  std::unique_ptr<AccessibilityRuntime> r(new AccessibilityRuntime);
  r->ole32_ = loadSystemLibrary(L"ole32.dll");
  r->oleaut32_ = loadSystemLibrary(L"oleaut32.dll");
  r->oleacc_ = loadSystemLibrary(L"oleacc.dll");
  if (!r->ole32_ || !r->oleaut32_ || !r->oleacc_) return nullptr;
  decltype(&CoInitializeEx) coInitializeEx = nullptr;
  if (!bind(r->ole32_.get(), "CoInitializeEx", coInitializeEx) ||
      !bind(r->ole32_.get(), "CoUninitialize", r->coUninitialize_) ||
      !bind(r->ole32_.get(), "CoDisconnectObject", r->coDisconnectObject_) ||
      !bind(r->oleaut32_.get(), "SysAllocStringLen", r->sysAllocStringLen_) ||
      !bind(r->oleacc_.get(), "LresultFromObject", r->lresultFromObject_) ||
      !bind(r->oleacc_.get(), "CreateStdAccessibleObject", r->createStdAccessibleObject_)) {
    return nullptr;
  }
  // Handing the object to another process marshals it, which needs an apartment.
  // A thread already in the multithreaded apartment can marshal as it is.
  const HRESULT started = coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(started) && started != RPC_E_CHANGED_MODE) return nullptr;
  r->comStarted_ = SUCCEEDED(started);
  return r;
}

AccessibilityRuntime::~AccessibilityRuntime() {
  if (comStarted_) coUninitialize_();
}

BSTR AccessibilityRuntime::string(std::u16string_view text) const {
  return sysAllocStringLen_(reinterpret_cast<const wchar_t*>(text.data()),
                            static_cast<UINT>(text.size()));
}

}  // namespace merit::win32
