/*
 * Picks the output device from the platform and a forced name, and tells lasting WASAPI failures
 * from passing ones.
 */
#include "device_choice.h"

#include "knock_player.h"

namespace sound {

DeviceChoice chooseDevice(bool underWine, std::u16string_view forced) {
  const uint64_t graceMs = underWine ? 0 : KnockPlayer::kGraceMs;
  if (forced == u"wasapi") return {DeviceKind::Wasapi, false, graceMs};
  if (forced == u"waveout") return {DeviceKind::WaveOut, false, graceMs};
  // An unknown name counts as none.
  return {underWine ? DeviceKind::WaveOut : DeviceKind::Wasapi, true, graceMs};
}

bool wasapiCannotPlayHere(uint32_t result) {
  return result == kClassNotRegistered || result == kNoInterface || result == kFormatRefused;
}

}  // namespace sound
