// The one place that decides which output device plays the knock (device_choice.h says
// which and why; under Wine ntdll's wine_get_version export tells it), and falls back from
// WASAPI to waveOut: for the rest of the run where WASAPI cannot play at all, for sounds of
// one format where the engine refuses that format even converted.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio_endpoints.h"
#include "device_choice.h"
#include "device_retry.h"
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
      : wasapi_(event, std::move(endpoints), choice.smallestPeriod),
        waveOut_(event),
        wasapiHere_(choice.kind == DeviceKind::Wasapi),
        onWasapi_(wasapiHere_),
        fallBack_(choice.fallBack),
        graceMs_(choice.graceMs),
        retry_(choice.retry) {}

  bool open(const sound::PcmFormat& format) override;
  void cut() override { active().cut(); }
  std::optional<size_t> write(const int16_t* samples, size_t frames) override {
    return active().write(samples, frames);
  }
  bool serve() override { return active().serve(); }
  bool playing() override { return active().playing(); }
  void close() override { active().close(); }
  bool reopen() override { return active().reopen(); }
  bool outputChanged() override { return active().outputChanged(); }
  uint64_t graceMs() const { return graceMs_; }
  sound::DeviceRetry retry() const { return retry_; }
  // The device the last opening chose.
  DeviceKind kind() const { return onWasapi_ ? DeviceKind::Wasapi : DeviceKind::WaveOut; }

 private:
  OutputDevice& active() {
    return onWasapi_ ? static_cast<OutputDevice&>(wasapi_) : static_cast<OutputDevice&>(waveOut_);
  }

  WasapiDevice wasapi_;
  WaveOutDevice waveOut_;
  bool wasapiHere_;  // WASAPI can play here
  bool onWasapi_;    // the device open (or opened last) is WASAPI
  bool fallBack_;
  uint64_t graceMs_;
  sound::DeviceRetry retry_;
  std::vector<sound::PcmFormat> refused_;  // formats WASAPI's engine refused
};

}  // namespace sound::win32
