// Which output device plays the knock, and what a failed opening of WASAPI means for that
// choice. On Windows waveOut is a wrapper over the shared-mode audio engine (WASAPI) that
// adds buffering of its own, so WASAPI itself is the quicker way to the speaker there.
// Under Wine it is the other way round: its waveOut is measured quicker than its WASAPI
// (whose samples reach the device later, kept stopped or released), so waveOut is the
// device under Wine, and wherever WASAPI cannot play at all.
//
// The same choice says how long the device stays open after a sound. Under Wine an open
// stream, playing or stopped, keeps its share of silence queued ahead in ALSA, and the next
// sound is heard behind it: a device kept open is heard ~55 ms later than one opened
// afresh, which costs a few milliseconds. So under Wine the device is closed as soon as the
// sound has ended; elsewhere it stays open for the player's grace period, so that knocks in
// quick succession never wait for it to open.
//
// And how soon a device that failed to open is tried again. Under Wine every failed opening
// leaks handles, so not before 3 s. Under WASAPI a failure is cheap and often passing (a
// headset being plugged in, its endpoint not ready yet): tried again after 100 ms, then
// twice as long each time up to 3 s.
//
// WASAPI asks for the engine's default period, not its smallest: with the file's costs as
// measured under Wine (an opening up to 37 ms on the sound thread) the stream at the
// smallest period runs dry, at the default one never (the device benchmark shows both).
//
// A forced device (SANDALBY_SOUND_DEVICE=wasapi or waveout, for the tests of both) is that
// device alone, with no other to fall back on.
#pragma once

#include <cstdint>
#include <string_view>

#include "device_retry.h"

namespace sound {

enum class DeviceKind { Wasapi, WaveOut };

struct DeviceChoice {
  DeviceKind kind;
  bool fallBack;     // to waveOut, when WASAPI cannot play here
  uint64_t graceMs;  // open after the sound has ended
  DeviceRetry retry;  // after a failed opening
  // WASAPI asks for the engine's smallest period (IAudioClient3) rather than its default.
  bool smallestPeriod = false;
  bool operator==(const DeviceChoice&) const = default;
};

// Under Wine every failed opening leaks handles: the long wait. WASAPI tries again soon.
inline constexpr DeviceRetry kWineRetry{};
inline constexpr DeviceRetry kWasapiRetry{100, 3000};

// `forced`: what SANDALBY_SOUND_DEVICE says (empty when it is not set).

DeviceChoice chooseDevice(bool underWine, std::u16string_view forced);

// The results (HRESULTs) of a WASAPI opening that mean it cannot play here at all.
inline constexpr uint32_t kClassNotRegistered = 0x80040154;  // REGDB_E_CLASSNOTREG
inline constexpr uint32_t kNoInterface = 0x80004002;         // E_NOINTERFACE
inline constexpr uint32_t kFormatRefused = 0x88890008;       // AUDCLNT_E_UNSUPPORTED_FORMAT

// True when an opening of WASAPI that failed with `result` means no WASAPI on this platform
// (no such class or interface: waveOut from then on) or a format the engine refuses even
// converted (waveOut for sounds of that format). Any other failure passes (an endpoint
// missing while a headset connects, one in exclusive use, one just invalidated): WASAPI is
// tried again at the next opening.
bool wasapiCannotPlayHere(uint32_t result);

}  // namespace sound
