#include "system_output_device.h"

#include <algorithm>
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
  const bool wasapi =
      wasapiHere_ && std::find(refused_.begin(), refused_.end(), format) == refused_.end();
  if (wasapi != onWasapi_) active().close();  // the other one may hold an output
  onWasapi_ = wasapi;
  if (onWasapi_) {
    if (wasapi_.open(format)) return true;
    const auto result = static_cast<uint32_t>(wasapi_.openResult());
    // A passing failure: WASAPI again at the next opening.
    if (!fallBack_ || !wasapiCannotPlayHere(result)) return false;
    if (result == sound::kFormatRefused) {
      refused_.push_back(format);  // waveOut for this format; WASAPI for the others
    } else {
      wasapiHere_ = false;  // WASAPI cannot play here: waveOut from now on
    }
    onWasapi_ = false;
  }
  return waveOut_.open(format);
}

}  // namespace sound::win32
