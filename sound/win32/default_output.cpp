/*
 * Asks the system for the default output afresh at each call, through an enumerator that is kept
 * once made.
 */
#include "default_output.h"

namespace sound::win32 {

HRESULT DefaultOutput::find(winapi::ComPtr<IMMDevice>& device, std::wstring& id) {
  if (!enumerator_) {
    const HRESULT made = endpoints_->enumerator(enumerator_);
    if (FAILED(made)) return made;
    if (!enumerator_) return E_POINTER;
    watched_ = SUCCEEDED(enumerator_->RegisterEndpointNotificationCallback(&watch_));
  }
  // Cleared before the lookup: a change arriving during it stays noted.
  watch_.forget();
  const HRESULT hr = enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, device.put());
  if (FAILED(hr)) return hr;
  // If GetId fails, the id stays empty and the device still counts as found.
  id.clear();
  if (LPWSTR text = nullptr; SUCCEEDED(device->GetId(&text)) && text) {
    id = text;
    freeTaskMemory(text);
  }
  return S_OK;
}

}  // namespace sound::win32
