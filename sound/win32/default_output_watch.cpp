#include "default_output_watch.h"

namespace sound::win32 {

HRESULT DefaultOutputWatch::QueryInterface(REFIID iid, void** object) {
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IMMNotificationClient)) {
    *object = static_cast<IMMNotificationClient*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT DefaultOutputWatch::OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) {
  // The device plays on the console role's output (the one the user sets as default).
  if (flow == eRender && role == eConsole) {
    changed_ = true;
    SetEvent(event_);
  }
  return S_OK;
}

}  // namespace sound::win32
