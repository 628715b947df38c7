// Which output device plays the knock, per platform and override, and which failures of
// WASAPI give it up for the rest of the run.
#include <gtest/gtest.h>

#include <string>

#include "device_choice.h"
#include "knock_player.h"

namespace sound {
namespace {

TEST(DeviceChoice, PerPlatformAndOverride) {
  constexpr uint64_t grace = KnockPlayer::kGraceMs;
  // Under Wine a failed opening leaks handles: 3 s between tries. Under WASAPI the next try
  // comes soon, then later and later; never the smallest period (it runs dry).
  constexpr DeviceRetry wine{3000, 3000}, windows{100, 3000};
  const struct {
    bool wine;
    std::u16string forced;
    DeviceChoice choice;
  } cases[] = {
      {false, u"", {DeviceKind::Wasapi, true, grace, windows}},
      {true, u"", {DeviceKind::WaveOut, true, 0, wine}},
      {false, u"wasapi", {DeviceKind::Wasapi, false, grace, windows}},
      {true, u"wasapi", {DeviceKind::Wasapi, false, 0, wine}},
      {false, u"waveout", {DeviceKind::WaveOut, false, grace, windows}},
      {true, u"waveout", {DeviceKind::WaveOut, false, 0, wine}},
      {false, u"WASAPI", {DeviceKind::Wasapi, true, grace, windows}},  // not a name we know
      {true, u"alsa", {DeviceKind::WaveOut, true, 0, wine}},
  };
  for (const auto& c : cases) {
    const DeviceChoice got = chooseDevice(c.wine, c.forced);
    EXPECT_TRUE(got == c.choice) << (c.wine ? "Wine, " : "Windows, ") << "forced '"
                                 << std::string(c.forced.begin(), c.forced.end()) << "'";
  }
}

// Failures that can pass, such as a missing endpoint, a device in use or a stopped service, must
// not rule WASAPI out. The unspecific E_FAIL counts among them.
TEST(DeviceChoice, OnlyAPlatformWithoutWasapiOrARefusedFormatGivesItUp) {
  const struct {
    const char* name;
    // Unsigned because failure codes have the top bit set: 0x80040154 does not fit an int32_t.
    uint32_t result;
    bool forGood;
  } cases[] = {
      {"REGDB_E_CLASSNOTREG", 0x80040154, true},
      {"E_NOINTERFACE", 0x80004002, true},
      {"AUDCLNT_E_UNSUPPORTED_FORMAT", 0x88890008, true},
      {"E_NOTFOUND (no endpoint yet)", 0x80070490, false},
      {"AUDCLNT_E_DEVICE_INVALIDATED", 0x88890004, false},
      {"AUDCLNT_E_DEVICE_IN_USE", 0x8889000A, false},
      {"AUDCLNT_E_SERVICE_NOT_RUNNING", 0x88890010, false},
      {"AUDCLNT_E_ENDPOINT_CREATE_FAILED", 0x8889000F, false},
      {"E_OUTOFMEMORY", 0x8007000E, false},
      {"E_FAIL", 0x80004005, false},
  };
  for (const auto& c : cases) EXPECT_EQ(wasapiCannotPlayHere(c.result), c.forGood) << c.name;
}

}  // namespace
}  // namespace sound
