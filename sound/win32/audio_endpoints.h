// Where the WASAPI device gets the platform's objects: the one enumerator of the system's
// audio endpoints, from which it finds the default output, activates its clients and hears
// of its changes. The system's is made through COM, started on the calling thread (the
// sound thread) at the first request and kept for this object's life, so a knock after a
// rest pays no COM start and no enumerator again; ole32 is loaded then too, so a program
// that never uses WASAPI (under Wine) never loads it. Made, used and ended on one thread.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <memory>
#include <optional>

#include "com_ptr.h"
#include "com_runtime.h"

namespace sound::win32 {

class AudioEndpoints {
 public:
  virtual ~AudioEndpoints() = default;
  // The enumerator, or the result that says why there is none (REGDB_E_CLASSNOTREG where
  // the platform has no WASAPI).
  virtual HRESULT enumerator(winapi::ComPtr<IMMDeviceEnumerator>& out) = 0;
  // Frees what a COM call gave (GetMixFormat's format), after a successful enumerator().
  virtual void freeTaskMemory(void* memory) = 0;
};

class SystemAudioEndpoints final : public AudioEndpoints {
 public:
  HRESULT enumerator(winapi::ComPtr<IMMDeviceEnumerator>& out) override;
  void freeTaskMemory(void* memory) override { com_->freeTaskMemory(memory); }

 private:
  std::optional<winapi::ComRuntime> com_;
  std::optional<winapi::ComApartment> apartment_;  // ended before ole32 is let go
};

}  // namespace sound::win32
