// The program's knock player and output device (SystemOutputDevice over WasapiDevice) on a
// fake WASAPI (fake_wasapi.h), handed to the device through its one way to the platform's
// objects. The probe plays the sound thread's part on the fake's clock: it pumps the player
// at each event of the device and at the player's deadlines, and knocks at set moments, so
// every run is the same whatever the machine's load. The sound is a decoded stream of 48 kHz
// stereo (the fake engine's format); reading it costs time on that clock as decoding does on
// a slow machine (kDecodeNsPerFrame). Prints one JSON line per case:
//   sound_device_probe [CASE...]   (every case when none is named)
// And on the system's own WASAPI: the default output's mix format, or FILE played once
// through the player on the WASAPI device alone (which stream it opened, then the sound):
//   sound_device_probe mix
//   sound_device_probe real FILE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_wasapi.h"
#include "knock_player.h"
#include "system_decoder.h"
#include "system_output_device.h"
#include "system_sound.h"
#include "wide_text.h"
#include "win32_handle.h"

namespace {

constexpr std::u16string_view kPath = u"C:\\fake\\knock.mp3";
// 10 ms of decoding per second of sound: three times this machine's MP3 decoding under
// Wine (600 s in 1.8 s), a slow machine's.
constexpr uint64_t kDecodeNsPerFrame = 10'000'000 / fake::kRate;

// The file, its decoder (a stream of frames that say where in the sound they are), the
// command-string player (which plays nothing) and the clock, all on the fake's time.
class FakeSound final : public sound::FileProbe, public sound::FileHeads, public sound::Decoder,
                        public sound::SoundCommandSink, public sound::MonotonicClock {
 public:
  FakeSound(fake::Engine& engine, size_t frames) : engine_(engine), frames_(frames) {}
  std::optional<sound::FileStamp> fileStamp(std::u16string_view) const override {
    return sound::FileStamp{1, 1};
  }
  std::vector<uint8_t> fileHead(std::u16string_view, size_t) const override { return {}; }
  sound::OpenedSound open(std::u16string_view) override {
    return {sound::FileStamp{1, 1}, std::make_unique<Stream>(engine_, frames_)};
  }
  uint32_t sendSoundCommand(std::u16string_view, std::u16string*) override { return 1; }
  uint64_t milliseconds() const override { return engine_.nowUs / 1000; }

 private:
  class Stream final : public sound::PcmStream {
   public:
    Stream(fake::Engine& engine, size_t frames) : engine_(engine), frames_(frames) {}
    sound::PcmFormat format() const override { return {fake::kRate, fake::kChannels}; }
    size_t read(int16_t* out, size_t maxFrames) override {
      const size_t n = std::min(maxFrames, frames_ - at_);
      for (size_t i = 0; i < n; ++i) {
        out[2 * i] = fake::leftOf(at_ + i);
        out[2 * i + 1] = fake::rightOf(at_ + i);
      }
      at_ += n;
      engine_.advance(n * kDecodeNsPerFrame / 1000);
      return n;
    }

   private:
    fake::Engine& engine_;
    size_t frames_, at_ = 0;
  };

  fake::Engine& engine_;
  size_t frames_;
};

struct Knock {
  uint64_t atMs;
  bool heard;  // a stream began at it with the sound's first frame
  int endpoint;
  double firstSampleUs;
};

class Run {
 public:
  Run(std::vector<fake::Endpoint> endpoints, int defaultEndpoint, double seconds)
      : sound_(engine_, size_t(seconds * fake::kRate)) {
    engine_.endpoints = std::move(endpoints);
    engine_.defaultEndpoint = defaultEndpoint;
    engine_.soundFrames = size_t(seconds * fake::kRate);
    // As on Windows: WASAPI first, waveOut behind it, the grace period after a sound.
    device_ = std::make_unique<sound::win32::SystemOutputDevice>(
        event_.get(),
        sound::DeviceChoice{sound::DeviceKind::Wasapi, true, sound::KnockPlayer::kGraceMs},
        std::make_unique<fake::FakeEndpoints>(engine_));
    player_ = std::make_unique<sound::KnockPlayer>(sound_, sound_, sound_, *device_, sound_,
                                                   sound_, device_->graceMs());
  }
  ~Run() { player_.reset(); }

  fake::Engine& engine() { return engine_; }
  void load() { player_->load(kPath); }

  // The sound thread's loop for `ms` of the fake's time.
  void runFor(uint64_t ms) {
    const uint64_t until = engine_.nowUs + ms * 1000;
    for (int steps = 0; engine_.nowUs < until; ++steps) {
      if (steps > 10'000'000) {
        std::fprintf(stderr, "the loop does not get on\n");
        ExitProcess(3);
      }
      uint64_t next = std::min(engine_.nextTick(), until);
      const std::optional<uint64_t> deadline = player_->deadline();
      if (deadline) next = std::min(next, std::max(*deadline * 1000, engine_.nowUs));
      engine_.advance(next - engine_.nowUs);
      const bool due = deadline && *deadline * 1000 <= engine_.nowUs;
      if (WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0 || due) player_->pump();
    }
  }

  void knock() {
    const uint64_t writesBefore = engine_.writes;
    engine_.markKnock();
    player_->play(kPath);
    const double firstUs = engine_.firstSampleUs;
    runFor(20);
    Knock k{engine_.nowUs / 1000 - 20, false, -1, firstUs};
    // The first stream given samples from this knock on.
    for (const fake::Segment& s : engine_.segments) {
      if (s.frames > 0 && s.startWrite >= writesBefore) {
        k.heard = s.first == 0;
        k.endpoint = s.endpoint;
        break;
      }
    }
    knocks_.push_back(k);
  }

  // Every client of an endpoint fails from now on, as when it is unplugged.
  void invalidate(int endpoint) {
    for (fake::Client* c : engine_.clients) {
      if (&c->endpoint() == &engine_.endpoints[size_t(endpoint)]) c->invalidated = true;
    }
  }

  void print(const char* name) {
    std::string out = std::string("{\"case\": \"") + name + "\", \"device\": \"" +
                      (device_->kind() == sound::DeviceKind::Wasapi ? "wasapi" : "waveout") +
                      "\", \"soundFrames\": " + std::to_string(engine_.soundFrames) +
                      ", \"dryTicks\": " + std::to_string(engine_.dryTicks) +
                      ", \"minDepth\": " +
                      (engine_.minDepth == UINT32_MAX ? "null" : std::to_string(engine_.minDepth)) +
                      ", \"knocks\": [";
    for (size_t i = 0; i < knocks_.size(); ++i) {
      const Knock& k = knocks_[i];
      out += std::string(i ? ", " : "") + "{\"at\": " + std::to_string(k.atMs) +
             ", \"heard\": " + (k.heard ? "true" : "false") +
             ", \"endpoint\": " + std::to_string(k.endpoint) +
             ", \"firstSampleUs\": " + std::to_string(k.firstSampleUs) + "}";
    }
    out += "], \"segments\": [";
    bool firstOut = true;
    for (const fake::Segment& s : engine_.segments) {
      if (s.frames == 0) continue;
      out += std::string(firstOut ? "" : ", ") + "{\"endpoint\": " + std::to_string(s.endpoint) +
             ", \"first\": " + std::to_string(s.first) + ", \"frames\": " +
             std::to_string(s.frames) + ", \"heard\": " + std::to_string(s.heard) +
             ", \"gaps\": " + std::to_string(s.gaps) + "}";
      firstOut = false;
    }
    out += "], \"periods\": [";
    for (size_t i = 0; i < engine_.endpoints.size(); ++i) {
      out += std::string(i ? ", " : "") + std::to_string(engine_.endpoints[i].periodFrames);
    }
    out += "], \"lowLatencyStreams\": " + std::to_string(lowLatencyStreams()) + "}\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
  }

 private:
  int lowLatencyStreams() const {
    int n = 0;
    for (const fake::Client* c : engine_.clients) n += c->lowLatency ? 1 : 0;
    return n;
  }

  fake::Engine engine_;
  FakeSound sound_;
  winapi::UniqueKernelHandle event_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::unique_ptr<sound::win32::SystemOutputDevice> device_;
  std::unique_ptr<sound::KnockPlayer> player_;
  std::vector<Knock> knocks_;
};

// Plain shared streams, 10 ms engine periods.
std::vector<fake::Endpoint> speakersAndHeadset() {
  return {{L"speakers", false, fake::kRate / 100}, {L"headset", false, fake::kRate / 100}};
}

// The endpoint fails under a knock and the system's default moves to the other one (a USB
// headset unplugged); then knocks again.
void invalidatedMidSound() {
  Run run(speakersAndHeadset(), 0, 1.5);
  run.load();
  run.runFor(100);
  run.knock();
  run.runFor(300);
  run.invalidate(0);
  run.engine().setDefault(1);
  run.runFor(1700);
  run.knock();
  run.runFor(2000);
  run.print("invalidated mid-sound");
}

// The stream kept open after a sound is invalidated while it rests, on the same default
// (its driver restarted): the next knock meets the failure at its first write.
void invalidatedAtTheKnock() {
  Run run(speakersAndHeadset(), 0, 0.5);
  run.knock();
  run.runFor(800);
  run.invalidate(0);
  run.knock();
  run.runFor(600);
  run.knock();
  run.runFor(1000);
  run.print("invalidated at the knock");
}

void defaultChangedBetweenKnocks() {
  Run run(speakersAndHeadset(), 0, 0.5);
  run.load();
  run.runFor(100);
  run.knock();
  run.runFor(800);
  run.engine().setDefault(1);
  run.runFor(200);
  run.knock();
  run.runFor(1000);
  run.print("default changed between knocks");
}

void defaultChangedWhilePlaying() {
  Run run(speakersAndHeadset(), 0, 2.0);
  run.knock();
  run.runFor(500);
  run.engine().setDefault(1);
  run.runFor(2000);
  run.knock();
  run.runFor(500);
  run.print("default changed while playing");
}

// No output at all at start-up (E_NOTFOUND from the enumerator), then a headset connects
// and becomes the default.
void noOutputThenOne() {
  Run run(speakersAndHeadset(), -1, 0.5);
  run.load();
  run.runFor(100);
  run.knock();
  run.runFor(300);
  run.engine().setDefault(1);
  run.runFor(600);
  run.knock();
  run.runFor(1000);
  run.print("no output, then one");
}

// The first activation fails with E_NOTFOUND (the endpoint not ready yet), the next works;
// no notification comes: the knock after the wait for a retry plays, on WASAPI.
void firstOpeningNotFound() {
  Run run(speakersAndHeadset(), 0, 0.5);
  run.engine().failingOpens = 1;
  run.engine().openFailure = E_NOTFOUND;
  run.knock();
  run.runFor(sound::KnockPlayer::kDeviceRetryMs + 500);
  run.knock();
  run.runFor(1000);
  run.print("first opening not found");
}

// An engine that offers a 3 ms period through IAudioClient3, a sound in its format longer
// than the start kept in memory: knocks at rest, after the sound and while it plays.
void threeMsPeriod() {
  Run run({{L"low latency", true, fake::kRate * 3 / 1000}}, 0, 2.5);
  run.load();
  run.runFor(500);
  run.knock();
  run.runFor(3000);
  run.knock();
  run.runFor(400);
  run.knock();
  run.runFor(3000);
  run.print("3 ms period");
}

// ----- the system's WASAPI

int printMixFormat() {
  sound::win32::SystemAudioEndpoints endpoints;
  winapi::ComPtr<IMMDeviceEnumerator> enumerator;
  winapi::ComPtr<IMMDevice> device;
  winapi::ComPtr<IAudioClient> client;
  WAVEFORMATEX* mix = nullptr;
  if (FAILED(endpoints.enumerator(enumerator)) ||
      FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.put())) ||
      FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.putVoid())) ||
      FAILED(client->GetMixFormat(&mix))) {
    std::puts("{\"mix\": null}");
    return 1;
  }
  std::printf("{\"rate\": %lu, \"channels\": %u, \"bits\": %u}\n",
              static_cast<unsigned long>(mix->nSamplesPerSec), unsigned{mix->nChannels},
              unsigned{mix->wBitsPerSample});
  CoTaskMemFree(mix);
  return 0;
}

// The WASAPI device as the player drives it, telling which stream it opened and when the
// player closed it.
class WatchedDevice final : public sound::OutputDevice {
 public:
  explicit WatchedDevice(HANDLE event) : wasapi_(event) {}
  bool open(const sound::PcmFormat& format) override {
    const bool opened = wasapi_.open(format);
    if (opened && opens_++ == 0) {
      std::printf("{\"opened\": true, \"lowLatency\": %s, \"bufferFrames\": %u}\n",
                  wasapi_.lowLatency() ? "true" : "false", wasapi_.bufferFrames());
      std::fflush(stdout);
    }
    return opened;
  }
  void cut() override { wasapi_.cut(); }
  std::optional<size_t> write(const int16_t* samples, size_t frames) override {
    return wasapi_.write(samples, frames);
  }
  bool playing() override { return wasapi_.playing(); }
  void close() override {
    closed_ = true;
    wasapi_.close();
  }
  bool reopen() override { return wasapi_.reopen(); }
  bool outputChanged() override { return wasapi_.outputChanged(); }
  bool closed() const { return closed_; }

 private:
  sound::win32::WasapiDevice wasapi_;
  int opens_ = 0;
  bool closed_ = false;
};

class TickClock final : public sound::MonotonicClock {
 public:
  uint64_t milliseconds() const override { return GetTickCount64(); }
};

// One knock of FILE, played to its end as the sound thread plays it.
int playReal(const wchar_t* file) {
  winapi::UniqueKernelHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  sound::win32::SystemSound system;
  sound::win32::SystemDecoder decoder;
  WatchedDevice device(event.get());
  TickClock clock;
  sound::KnockPlayer player(system, system, decoder, device, system, clock, 0);
  const std::u16string path = winapi::fromWide(file);
  if (!player.play(path)) {
    std::puts("{\"opened\": false}");
    return 1;
  }
  const uint64_t giveUp = clock.milliseconds() + 60000;
  while (!device.closed() && clock.milliseconds() < giveUp) {
    DWORD timeout = 100;
    if (const auto at = player.deadline()) {
      const uint64_t now = clock.milliseconds();
      timeout = *at > now ? DWORD(std::min<uint64_t>(*at - now, 100)) : 0;
    }
    WaitForSingleObject(event.get(), timeout);
    player.pump();
  }
  std::printf("{\"ended\": %s}\n", device.closed() ? "true" : "false");
  return device.closed() ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wstring(argv[1]) == L"mix") return printMixFormat();
  if (argc >= 3 && std::wstring(argv[1]) == L"real") return playReal(argv[2]);
  const struct {
    const wchar_t* name;
    void (*run)();
  } cases[] = {
      {L"invalidated-mid-sound", invalidatedMidSound},
      {L"invalidated-at-the-knock", invalidatedAtTheKnock},
      {L"default-changed-between-knocks", defaultChangedBetweenKnocks},
      {L"default-changed-while-playing", defaultChangedWhilePlaying},
      {L"no-output-then-one", noOutputThenOne},
      {L"first-opening-not-found", firstOpeningNotFound},
      {L"3ms-period", threeMsPeriod},
  };
  for (const auto& c : cases) {
    bool wanted = argc < 2;
    for (int i = 1; i < argc; ++i) wanted = wanted || std::wstring(argv[i]) == c.name;
    if (wanted) c.run();
  }
  return 0;
}
