// Hears of changes to the system's default output (headphones plugged in, a speaker
// connected, another default chosen) through the endpoint enumerator's notifications, which
// come on a thread of the system's: it notes the change and signals the sound thread's
// event. Registered with one enumerator for as long as the device lives; embedded in its
// owner, which unregisters it before it goes, so its reference count only answers COM.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <atomic>

namespace sound::win32 {

class DefaultOutputWatch final : public IMMNotificationClient {
 public:
  explicit DefaultOutputWatch(HANDLE event) : event_(event) {}
  DefaultOutputWatch(const DefaultOutputWatch&) = delete;
  DefaultOutputWatch& operator=(const DefaultOutputWatch&) = delete;

  // True once after each change.
  bool changed() { return changed_.exchange(false); }
  void forget() { changed_ = false; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role,
                                                   LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override {
    return S_OK;
  }

 private:
  HANDLE event_;
  std::atomic<bool> changed_{false};
};

}  // namespace sound::win32
