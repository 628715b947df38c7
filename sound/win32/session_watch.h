// Hears that the system has disconnected a stream's audio session (its device removed, the
// audio service stopped, the engine's format changed, an exclusive-mode program took the
// endpoint, the user's session ended): the stream is dead then, whatever the default output
// does. The call comes on a thread of the system's: it notes it and signals the sound
// thread's event through a handle of its own, as the session holds the watch (and may call
// it) for as long as it likes, after the device is gone too. Reference counted.
#pragma once

#include <windows.h>
#include <audiopolicy.h>

#include <atomic>

#include "win32_handle.h"

namespace sound::win32 {

class SessionWatch : public IAudioSessionEvents {
 public:
  explicit SessionWatch(HANDLE event) : event_(duplicate(event)) {}
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;

  bool disconnected() const { return disconnected_.load(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE OnSessionDisconnected(AudioSessionDisconnectReason) override;
  HRESULT STDMETHODCALLTYPE OnDisplayNameChanged(LPCWSTR, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnIconPathChanged(LPCWSTR, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSimpleVolumeChanged(float, BOOL, LPCGUID) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnChannelVolumeChanged(DWORD, float*, DWORD, LPCGUID) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnGroupingParamChanged(LPCGUID, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnStateChanged(AudioSessionState) override { return S_OK; }

 protected:
  virtual ~SessionWatch() = default;  // only Release() ends it

 private:
  static HANDLE duplicate(HANDLE event) {
    HANDLE own = nullptr;
    const HANDLE process = GetCurrentProcess();
    DuplicateHandle(process, event, process, &own, EVENT_MODIFY_STATE, FALSE, 0);
    return own;
  }
  winapi::UniqueKernelHandle event_;
  std::atomic<ULONG> refs_{1};
  std::atomic<bool> disconnected_{false};
};

}  // namespace sound::win32
