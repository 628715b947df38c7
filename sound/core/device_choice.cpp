/*
 * Picks the output device from platform and override, and tells lasting WASAPI failures from
 * passing ones.
 */
#include "device_choice.h"

#include "knock_player.h"

namespace sound {

DeviceChoice chooseDevice(bool underWine, std::u16string_view forced) {
  const uint64_t graceMs = underWine ? 0 : KnockPlayer::kGraceMs;
  const DeviceRetry retry = underWine ? kWineRetry : kWasapiRetry;
  // A forced name leaves the timing to the platform: wasapi under Wine still gets grace 0; any
  // unknown name counts as none.
  if (forced == u"wasapi") return {DeviceKind::Wasapi, false, graceMs, retry};
  if (forced == u"waveout") return {DeviceKind::WaveOut, false, graceMs, retry};
  return {underWine ? DeviceKind::WaveOut : DeviceKind::Wasapi, true, graceMs, retry};
}

bool wasapiCannotPlayHere(uint32_t result) {
  // Any other value, success included, gives false.
  return result == kClassNotRegistered || result == kNoInterface || result == kFormatRefused;
}

}  // namespace sound
