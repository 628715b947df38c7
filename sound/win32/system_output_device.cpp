#include "system_output_device.h"

#include <string>

namespace sound::win32 {

DeviceChoice preferredDevice() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
  wchar_t forced[16] = L"";
  const DWORD length = GetEnvironmentVariableW(L"SANDALBY_SOUND_DEVICE", forced, 16);
  const std::u16string name(forced, forced + (length < 16 ? length : 0));
  return chooseDevice(wine, name);
}

bool SystemOutputDevice::open(const sound::PcmFormat& format) {
  if (useWasapi_) {
    if (wasapi_.open(format)) return true;
    // A passing failure: WASAPI again at the next opening.
    if (!fallBack_ || !wasapiCannotPlayHere(static_cast<uint32_t>(wasapi_.openResult()))) {
      return false;
    }
    useWasapi_ = false;  // WASAPI cannot play here: waveOut from now on
  }
  return waveOut_.open(format);
}

}  // namespace sound::win32
