#include "audio_endpoints.h"

namespace sound::win32 {

HRESULT SystemAudioEndpoints::enumerator(winapi::ComPtr<IMMDeviceEnumerator>& out) {
  if (!com_) {
    com_ = winapi::ComRuntime::load();
    if (!com_) return REGDB_E_CLASSNOTREG;  // no COM, so no WASAPI
  }
  if (!apartment_) apartment_.emplace(*com_, COINIT_MULTITHREADED);
  if (!apartment_->usable()) {
    apartment_.reset();  // tried again at the next opening
    return CO_E_NOTINITIALIZED;
  }
  return com_->createInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator), out.putVoid());
}

}  // namespace sound::win32
