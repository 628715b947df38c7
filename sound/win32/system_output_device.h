// The one place that decides which output device plays the knock (device_choice.h says
// which and why; under Wine ntdll's wine_get_version export tells it), and falls back from
// WASAPI to waveOut for the rest of the run only where WASAPI cannot play at all.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "audio_endpoints.h"
#include "device_choice.h"
#include "output_device.h"
#include "wasapi_device.h"
#include "wave_out_device.h"

namespace sound::win32 {

using sound::DeviceChoice;
using sound::DeviceKind;

// The device to try first in this process.
DeviceChoice preferredDevice();

class SystemOutputDevice final : public OutputDevice {
 public:
  // `event` is signalled whenever the device needs the sound thread; WASAPI finds the
  // system's endpoints through `endpoints`.
  explicit SystemOutputDevice(HANDLE event, DeviceChoice choice = preferredDevice(),
                              std::unique_ptr<AudioEndpoints> endpoints =
                                  std::make_unique<SystemAudioEndpoints>())
      : wasapi_(event, std::move(endpoints)),
        waveOut_(event),
        useWasapi_(choice.kind == DeviceKind::Wasapi),
        fallBack_(choice.fallBack),
        graceMs_(choice.graceMs) {}

  bool open(const sound::PcmFormat& format) override;
  void cut() override { active().cut(); }
  std::optional<size_t> write(const int16_t* samples, size_t frames) override {
    return active().write(samples, frames);
  }
  bool playing() override { return active().playing(); }
  void close() override { active().close(); }
  bool reopen() override { return active().reopen(); }
  bool outputChanged() override { return active().outputChanged(); }
  uint64_t graceMs() const { return graceMs_; }
  DeviceKind kind() const { return useWasapi_ ? DeviceKind::Wasapi : DeviceKind::WaveOut; }

 private:
  OutputDevice& active() {
    return useWasapi_ ? static_cast<OutputDevice&>(wasapi_) : static_cast<OutputDevice&>(waveOut_);
  }

  WasapiDevice wasapi_;
  WaveOutDevice waveOut_;
  bool useWasapi_;
  bool fallBack_;
  uint64_t graceMs_;
};

}  // namespace sound::win32
