#include "system_output_device.h"

#include <cwchar>

#include "knock_player.h"

namespace sound::win32 {

DeviceChoice preferredDevice() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
  const uint64_t graceMs = wine ? 0 : KnockPlayer::kGraceMs;
  wchar_t forced[16] = L"";
  if (GetEnvironmentVariableW(L"SANDALBY_SOUND_DEVICE", forced, 16) > 0) {
    if (std::wcscmp(forced, L"wasapi") == 0) return {DeviceKind::Wasapi, false, graceMs};
    if (std::wcscmp(forced, L"waveout") == 0) return {DeviceKind::WaveOut, false, graceMs};
  }
  return {wine ? DeviceKind::WaveOut : DeviceKind::Wasapi, true, graceMs};
}

bool SystemOutputDevice::open(const sound::PcmFormat& format) {
  if (useWasapi_) {
    if (wasapi_.open(format)) return true;
    if (!fallBack_) return false;
    useWasapi_ = false;  // WASAPI did not start here: waveOut from now on
  }
  return waveOut_.open(format);
}

}  // namespace sound::win32
