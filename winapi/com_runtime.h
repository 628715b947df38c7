// COM's own functions from ole32, loaded at run time (by full path) by the parts that need
// COM only now and then, so the program's start does not pay for ole32; and a thread's COM
// apartment, held for a scope.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <optional>

#include "one_thread.h"
#include "system_library.h"
#include "win32_handle.h"

namespace winapi {

class ComRuntime {
 public:
  // Nothing when ole32 or one of its functions is missing.
  static std::optional<ComRuntime> load() {
    ComRuntime r;
    r.ole32_ = loadSystemLibrary(L"ole32.dll");
    const HMODULE m = r.ole32_.get();
    if (!bindFunction(m, "CoInitializeEx", r.initialize) ||
        !bindFunction(m, "CoUninitialize", r.uninitialize) ||
        !bindFunction(m, "CoCreateInstance", r.createInstance) ||
        !bindFunction(m, "CoDisconnectObject", r.disconnectObject) ||
        !bindFunction(m, "CoTaskMemFree", r.freeTaskMemory)) {
      return std::nullopt;
    }
    return r;
  }

  decltype(&CoInitializeEx) initialize = nullptr;
  decltype(&CoUninitialize) uninitialize = nullptr;
  decltype(&CoCreateInstance) createInstance = nullptr;
  decltype(&CoDisconnectObject) disconnectObject = nullptr;
  decltype(&CoTaskMemFree) freeTaskMemory = nullptr;

 private:
  ComRuntime() = default;
  UniqueModule ole32_;
};

// The calling thread in a COM apartment for this object's life. A thread already in the
// other kind of apartment is used as it is (COM objects work there too) and left so.
// Made and ended on the same thread.
class ComApartment {
 public:
  ComApartment(const ComRuntime& com, DWORD model) : com_(com) {
    thread_.check();
    const HRESULT started = com.initialize(nullptr, model);
    entered_ = SUCCEEDED(started);
    usable_ = entered_ || started == RPC_E_CHANGED_MODE;
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    thread_.check();
    if (entered_) com_.uninitialize();
  }
  bool usable() const { return usable_; }

 private:
  const ComRuntime& com_;
  OneThread thread_;
  bool entered_ = false;
  bool usable_ = false;
};

}  // namespace winapi
