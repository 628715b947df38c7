// The system's accessibility functions and the COM calls they need, loaded when a screen
// reader first asks for the window: most runs never see one, and these libraries would
// cost every start time and memory. The thread that loads them is made a COM apartment
// for as long as the runtime lives.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <optional>
#include <string_view>

#include "com_runtime.h"
#include "win32_handle.h"

namespace merit::win32 {

class AccessibilityRuntime {
 public:
  // Nothing when a library or function is missing, or COM refuses this thread.
  static std::unique_ptr<AccessibilityRuntime> load();
  AccessibilityRuntime(const AccessibilityRuntime&) = delete;
  AccessibilityRuntime& operator=(const AccessibilityRuntime&) = delete;

  LRESULT resultFromObject(REFIID iid, WPARAM wParam, IUnknown* object) const {
    return lresultFromObject_(iid, wParam, object);
  }
  HRESULT standardObject(HWND window, LONG objectId, REFIID iid, void** object) const {
    return createStdAccessibleObject_(window, objectId, iid, object);
  }
  // A string the caller frees with SysFreeString.
  BSTR string(std::u16string_view text) const;
  // Lets go of every reference other processes hold through COM.
  void disconnect(IUnknown* object) const { com_->disconnectObject(object, 0); }

 private:
  AccessibilityRuntime() = default;

  std::optional<winapi::ComRuntime> com_;
  winapi::UniqueModule oleaut32_, oleacc_;
  std::optional<winapi::ComApartment> apartment_;  // ended before the libraries go
  decltype(&LresultFromObject) lresultFromObject_ = nullptr;
  decltype(&CreateStdAccessibleObject) createStdAccessibleObject_ = nullptr;
  decltype(&SysAllocStringLen) sysAllocStringLen_ = nullptr;
};

}  // namespace merit::win32
