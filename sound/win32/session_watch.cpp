#include "session_watch.h"

namespace sound::win32 {

HRESULT SessionWatch::QueryInterface(REFIID iid, void** object) {
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IAudioSessionEvents)) {
    AddRef();
    *object = static_cast<IAudioSessionEvents*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG SessionWatch::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT SessionWatch::OnSessionDisconnected(AudioSessionDisconnectReason) {
  // Every reason means the same here: the stream is gone and a new one is opened.
  disconnected_ = true;
  if (event_) SetEvent(event_.get());
  return S_OK;
}

}  // namespace sound::win32
