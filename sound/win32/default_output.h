// The system's default output as the WASAPI device finds it: the endpoint enumerator (made
// through AudioEndpoints at the first need, kept for this object's life) and the watch on
// its changes, registered with it from then on, open or not: a change while the device
// rests still matters to the next knock. Used on one thread (the device's).
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <memory>
#include <string>

#include "audio_endpoints.h"
#include "com_ptr.h"
#include "default_output_watch.h"

namespace sound::win32 {

class DefaultOutput {
 public:
  // `event` is signalled at each change.
  DefaultOutput(HANDLE event, std::unique_ptr<AudioEndpoints> endpoints)
      : endpoints_(std::move(endpoints)), watch_(event) {}
  DefaultOutput(const DefaultOutput&) = delete;
  DefaultOutput& operator=(const DefaultOutput&) = delete;
  ~DefaultOutput() {
    if (watched_) enumerator_->UnregisterEndpointNotificationCallback(&watch_);
  }

  // The default output now, and its id; a change heard before is forgotten (this is the
  // output it led to).
  HRESULT find(winapi::ComPtr<IMMDevice>& device, std::wstring& id);
  // True once after each change since find().
  bool changed() { return watched_ && watch_.changed(); }
  // Frees what a call of the endpoints' COM objects gave.
  void freeTaskMemory(void* memory) { endpoints_->freeTaskMemory(memory); }

 private:
  std::unique_ptr<AudioEndpoints> endpoints_;  // outlives the COM objects below
  winapi::ComPtr<IMMDeviceEnumerator> enumerator_;
  DefaultOutputWatch watch_;
  bool watched_ = false;  // watch_ registered with enumerator_
};

}  // namespace sound::win32
