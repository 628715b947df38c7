// The program's knock player and output device (SystemOutputDevice over WasapiDevice) on a
// fake WASAPI (fake_wasapi.h), handed to the device through its one way to the platform's
// objects. The probe plays the sound thread's part on the fake's clock: it pumps the player
// at each event of the device and at the player's deadlines, and knocks at set moments, so
// every run is the same whatever the machine's load. The sound is a decoded stream of 48 kHz
// stereo; opening the file, seeking in it and decoding cost time on that clock at the costs
// measured under Wine (kMedianCosts, kWorstCosts), so the engine's streams go on playing
// while the player is busy. Prints one JSON line per case:
//   sound_device_probe [CASE...]   (every case when none is named)
// And on the system's own WASAPI: the default output's mix format, or FILE played once
// through the player on the WASAPI device alone (which stream it opened, then the sound):
//   sound_device_probe mix
//   sound_device_probe real FILE
// And what FILE costs the player through the system's decoder (kMedianCosts and kWorstCosts
// come from it): opening it for a stream, seeking past its start, the first piece, each
// timed RUNS times, median and worst in milliseconds:
//   sound_device_probe costs FILE [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_wasapi.h"
#include "knock_player.h"
#include "system_decoder.h"
#include "system_output_device.h"
#include "system_sound.h"
#include "tick_clock.h"
#include "wide_text.h"
#include "win32_handle.h"

namespace {

constexpr std::u16string_view kPath = u"C:\\fake\\knock.mp3";

// What the file costs the player, in the fake's microseconds. Measured under Wine on this
// machine: opening the knock's MP3 for a stream 4-5 ms (median), 36-38 ms at worst; an MP3
// seek by its frames 3 ms; the first 8,192-frame piece decoded 2 ms.
struct Costs {
  uint64_t openUs, seekUs, pieceUs;
};
constexpr Costs kMedianCosts{4500, 3000, 2000};
constexpr Costs kWorstCosts{37000, 3000, 2000};

// The file, its decoder (a stream of frames that say where in the sound they are; it seeks
// as an MP3 does, by its frames), the command-string player (which plays nothing) and the
// clock, all on the fake's time.
class FakeSound final : public sound::FileProbe, public sound::FileHeads, public sound::Decoder,
                        public sound::SoundCommandSink, public sound::MonotonicClock {
 public:
  FakeSound(fake::Engine& engine, size_t frames, Costs costs)
      : engine_(engine), frames_(frames), costs_(costs) {}
  std::optional<sound::FileStamp> fileStamp(std::u16string_view) const override {
    return sound::FileStamp{1, 1};
  }
  std::vector<uint8_t> fileHead(std::u16string_view, size_t) const override { return {}; }
  sound::OpenedSound open(std::u16string_view) override {
    engine_.advance(costs_.openUs);
    note("open");
    return {sound::FileStamp{1, 1}, std::make_unique<Stream>(*this, frames_)};
  }
  uint32_t sendSoundCommand(std::u16string_view, std::u16string*) override { return 1; }
  uint64_t milliseconds() const override { return engine_.nowUs / 1000; }

  // The costly operations since the last call, in order ("open", "seek", "piece").
  std::string takeOperations() { return std::exchange(operations_, {}); }

 private:
  void note(const char* operation) {
    operations_ += std::string(operations_.empty() ? "" : "+") + operation;
  }

  class Stream final : public sound::PcmStream {
   public:
    Stream(FakeSound& sound, size_t frames) : sound_(sound), frames_(frames) {}
    sound::PcmFormat format() const override { return {fake::kRate, fake::kChannels}; }
    size_t read(int16_t* out, size_t maxFrames) override {
      const size_t n = std::min(maxFrames, frames_ - at_);
      for (size_t i = 0; i < n; ++i) {
        out[2 * i] = fake::leftOf(at_ + i);
        out[2 * i + 1] = fake::rightOf(at_ + i);
      }
      at_ += n;
      sound_.engine_.advance(n * sound_.costs_.pieceUs / sound::KnockPlayer::kPieceFrames);
      sound_.note("piece");
      return n;
    }
    bool seek(uint64_t frame) override {
      sound_.engine_.advance(sound_.costs_.seekUs);
      sound_.note("seek");
      at_ = size_t(std::min<uint64_t>(frame, frames_));
      return true;
    }

   private:
    FakeSound& sound_;
    size_t frames_, at_ = 0;
  };

  fake::Engine& engine_;
  size_t frames_;
  Costs costs_;
  std::string operations_;
};

struct Knock {
  uint64_t atMs;
  bool heard;  // a stream began at it with the sound's first frame
  int endpoint;
  double firstSampleUs;
};

struct Setup {
  std::vector<fake::Endpoint> endpoints;
  int defaultEndpoint = 0;
  double seconds = 0.5;
  Costs costs = kMedianCosts;
  bool smallestPeriod = false;  // the device asks for the engine's smallest period
};

class Run {
 public:
  explicit Run(Setup setup)
      : sound_(engine_, size_t(setup.seconds * fake::kRate), setup.costs) {
    engine_.endpoints = std::move(setup.endpoints);
    engine_.defaultEndpoint = setup.defaultEndpoint;
    engine_.soundFrames = size_t(setup.seconds * fake::kRate);
    // As on Windows: WASAPI first, waveOut behind it, the grace period after a sound.
    sound::DeviceChoice choice = sound::chooseDevice(false, u"");
    choice.smallestPeriod = setup.smallestPeriod;
    device_ = std::make_unique<sound::win32::SystemOutputDevice>(
        event_.get(), choice, std::make_unique<fake::FakeEndpoints>(engine_));
    player_ = std::make_unique<sound::KnockPlayer>(sound_, sound_, sound_, *device_, sound_,
                                                   sound_, device_->graceMs(),
                                                   device_->retry());
  }
  ~Run() { player_.reset(); }

  fake::Engine& engine() { return engine_; }
  sound::win32::SystemOutputDevice& device() { return *device_; }
  void load() {
    player_->load(kPath);
    sound_.takeOperations();  // the start decoded ahead, with nothing playing
  }

  // The sound thread's loop for `ms` of the fake's time.
  void runFor(uint64_t ms) {
    const uint64_t until = engine_.nowUs + ms * 1000;
    for (int steps = 0;; ++steps) {
      if (steps > 10'000'000) {
        std::fprintf(stderr, "the loop does not get on\n");
        ExitProcess(3);
      }
      // An event set meanwhile (a tick, or a notification from the fake's thread) first.
      if (WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0) {
        step([this] { player_->pump(); });
        continue;
      }
      if (engine_.nowUs >= until) break;
      uint64_t next = std::min(engine_.nextTick(), until);
      const std::optional<uint64_t> deadline = player_->deadline();
      if (deadline) next = std::min(next, std::max(*deadline * 1000, engine_.nowUs));
      engine_.advance(next - engine_.nowUs);
      if (deadline && *deadline * 1000 <= engine_.nowUs) step([this] { player_->pump(); });
    }
  }

  // One step of the sound thread's, timed on the fake's clock: the longest kept, with the
  // costly operations it did, and the most such operations any step did.
  void step(const std::function<void()>& work) {
    const uint64_t before = engine_.nowUs;
    work();
    const std::string operations = sound_.takeOperations();
    if (!operations.empty()) {
      const int count = 1 + int(std::count(operations.begin(), operations.end(), '+'));
      mostOperations_ = std::max(mostOperations_, count);
    }
    if (engine_.nowUs - before > longestStepUs_) {
      longestStepUs_ = engine_.nowUs - before;
      longestStep_ = operations;
    }
  }

  void knock() {
    const uint64_t writesBefore = engine_.writes;
    engine_.markKnock();
    step([this] { player_->play(kPath); });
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

  // When the stream died, for how long it took the device to notice.
  void markDeath() { deathUs_ = engine_.nowUs; }

  void print(const std::string& name) {
    std::string out = "{\"case\": \"" + name + "\", \"device\": \"" +
                      (device_->kind() == sound::DeviceKind::Wasapi ? "wasapi" : "waveout") +
                      "\", \"soundFrames\": " + std::to_string(engine_.soundFrames) +
                      ", \"dryTicks\": " + std::to_string(engine_.dryTicks) +
                      ", \"longestStepUs\": " + std::to_string(longestStepUs_) +
                      ", \"longestStep\": \"" + longestStep_ + "\"" +
                      ", \"mostOperationsInAStep\": " + std::to_string(mostOperations_) +
                      ", \"minDepth\": " +
                      (engine_.minDepth == UINT32_MAX ? "null" : std::to_string(engine_.minDepth)) +
                      ", \"openClients\": " + std::to_string(engine_.clients.size()) +
                      ", \"engineAsked\": " + std::to_string(engine_.engineAsked) +
                      ", \"deathUs\": " + (deathUs_ ? std::to_string(*deathUs_) : "null") +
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
             ", \"gaps\": " + std::to_string(s.gaps) +
             ", \"startUs\": " + std::to_string(s.startUs) + "}";
      firstOut = false;
    }
    out += "], \"periods\": [";
    for (size_t i = 0; i < engine_.endpoints.size(); ++i) {
      out += std::string(i ? ", " : "") + std::to_string(engine_.endpoints[i].periodFrames);
    }
    out += "], \"lowLatencyStreams\": " + std::to_string(lowLatencyStreams_) + "}\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
  }

  // Streams opened at the smallest period, counted as they are opened.
  void countLowLatency() {
    for (const fake::Client* c : engine_.clients) lowLatencyStreams_ += c->lowLatency ? 1 : 0;
  }

 private:
  fake::Engine engine_;
  FakeSound sound_;
  winapi::UniqueKernelHandle event_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::unique_ptr<sound::win32::SystemOutputDevice> device_;
  std::unique_ptr<sound::KnockPlayer> player_;
  std::vector<Knock> knocks_;
  std::optional<uint64_t> deathUs_;
  int lowLatencyStreams_ = 0;
  uint64_t longestStepUs_ = 0;
  std::string longestStep_;
  int mostOperations_ = 0;
};

// Plain shared streams, 10 ms engine periods, mixing in 32-bit float at 48 kHz.
std::vector<fake::Endpoint> speakersAndHeadset() {
  return {{L"speakers", false, fake::kRate / 100}, {L"headset", false, fake::kRate / 100}};
}

// The endpoint fails under a knock and the system's default moves to the other one (a USB
// headset unplugged); then knocks again.
void invalidatedMidSound() {
  Run run({speakersAndHeadset(), 0, 1.5});
  run.load();
  run.runFor(100);
  run.knock();
  run.runFor(300);
  run.engine().invalidate(0);
  run.markDeath();
  run.engine().setDefault(1);
  run.runFor(1700);
  run.knock();
  run.runFor(2000);
  run.print("invalidated mid-sound");
}

// The stream kept open after a sound is invalidated while it rests, on the same default
// (its driver restarted): the next knock meets the failure at its first write.
void invalidatedAtTheKnock() {
  Run run({speakersAndHeadset(), 0, 0.5});
  run.knock();
  run.runFor(800);
  run.engine().invalidate(0);
  run.knock();
  run.runFor(600);
  run.knock();
  run.runFor(1000);
  run.print("invalidated at the knock");
}

// The stream dies under a sound and the default output stays the same (the format changed
// in the Sound panel, an exclusive-mode program took it, the audio service restarted):
// nobody says so, the stream only goes silent; at 320 ms into 1.5 s, or in the sound's last
// 100 ms. Then the device must close after its grace period.
void deadStream(const char* name, double seconds, uint64_t diesAtMs) {
  Run run({speakersAndHeadset(), 0, seconds});
  run.knock();
  run.runFor(diesAtMs - 20);
  run.engine().invalidate(0);
  run.markDeath();
  run.runFor(uint64_t(seconds * 1000) + sound::KnockPlayer::kGraceMs + 1000);
  run.print(name);
}
void deadStreamMidSound() { deadStream("dead stream mid-sound", 1.5, 320); }
void deadStreamInTheTail() { deadStream("dead stream in the tail", 0.3, 200); }

// The session is disconnected under a sound, for each of the reasons the system gives; for
// a removed device the default moves to the other endpoint as well.
void sessionDisconnected() {
  const struct {
    const char* name;
    AudioSessionDisconnectReason reason;
  } reasons[] = {
      {"device removal", DisconnectReasonDeviceRemoval},
      {"server shutdown", DisconnectReasonServerShutdown},
      {"format changed", DisconnectReasonFormatChanged},
      {"session logoff", DisconnectReasonSessionLogoff},
      {"session disconnected", DisconnectReasonSessionDisconnected},
      {"exclusive mode override", DisconnectReasonExclusiveModeOverride},
  };
  for (const auto& r : reasons) {
    Run run({speakersAndHeadset(), 0, 1.0});
    run.knock();
    run.runFor(300);
    run.engine().disconnect(0, r.reason);
    run.markDeath();
    if (r.reason == DisconnectReasonDeviceRemoval) run.engine().setDefault(1);
    run.runFor(1000 + sound::KnockPlayer::kGraceMs + 1000);
    run.print(std::string("session disconnected: ") + r.name);
  }
}

void defaultChangedBetweenKnocks() {
  Run run({speakersAndHeadset(), 0, 0.5});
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
  Run run({speakersAndHeadset(), 0, 2.0});
  run.knock();
  run.runFor(500);
  run.engine().setDefault(1);
  run.runFor(2000);
  run.knock();
  run.runFor(500);
  run.print("default changed while playing");
}

// The default output changes in the last 200 ms of a sound: 0.3 s, changed at 150 ms; and
// the knock sound's own length (0.26 s), changed at 100 ms. The new output plays the rest
// and the device closes after its grace period.
void defaultChangedInTheTail(const char* name, double seconds, uint64_t atMs) {
  Run run({speakersAndHeadset(), 0, seconds});
  run.knock();
  run.runFor(atMs - 20);
  run.engine().setDefault(1);
  run.runFor(uint64_t(seconds * 1000) + sound::KnockPlayer::kGraceMs + 1000);
  run.print(name);
}
void tailOf300Ms() { defaultChangedInTheTail("default changed in the tail", 0.3, 150); }
void tailOfTheKnock() { defaultChangedInTheTail("default changed in the knock's tail", 0.26, 100); }

// The system's notifications at awkward moments: a new default while the device's stream
// is being initialised on the old one; the stream invalidated between GetCurrentPadding and
// GetBuffer (with the default moved to the headset).
void notifiedDuringInitialize() {
  Run run({speakersAndHeadset(), 0, 1.0});
  run.engine().duringInitialize = [&run] { run.engine().setDefault(1); };
  run.knock();
  run.runFor(1000 + sound::KnockPlayer::kGraceMs + 1000);
  run.print("default changed during Initialize");
}
void invalidatedBetweenPaddingAndBuffer() {
  Run run({speakersAndHeadset(), 0, 1.0});
  run.knock();
  run.runFor(200);
  run.engine().betweenPaddingAndBuffer = [&run] { run.engine().invalidate(0); };
  run.runFor(1000 + sound::KnockPlayer::kGraceMs + 1000);
  run.print("invalidated between GetCurrentPadding and GetBuffer");
}

// Engines in other formats: 44.1 kHz 16-bit, 6 channels; and engines that do not convert
// PCM for the client (AUTOCONVERTPCM refused), where the device must give the mix format.
void otherMixFormats() {
  const struct {
    const char* name;
    fake::MixFormat mix;
    bool convertsPcm;
  } engines[] = {
      {"mix 44.1 kHz 16-bit", {44100, 2, false}, true},
      {"mix 6 channels", {48000, 6, true}, true},
      {"mix float, no conversion", {48000, 2, true}, false},
      {"mix 6 channels, no conversion", {48000, 6, true}, false},
  };
  for (const auto& e : engines) {
    Run run({{{L"speakers", false, fake::kRate / 100, e.mix, e.convertsPcm}}, 0, 1.0});
    run.knock();
    run.runFor(1500);
    run.knock();
    run.runFor(1500);
    run.print(std::string("mix format: ") + e.name);
  }
}

// A format the engine refuses even converted (another rate, no conversion): that sound goes
// to waveOut, and a sound in the engine's format goes to WASAPI again.
void refusedFormatOnly() {
  Run run({{{L"speakers", false, fake::kRate / 100, {44100, 2, true}, false}}, 0, 1.0});
  const bool refused = run.device().open({48000, 2});
  const bool refusedOnWaveOut = run.device().kind() == sound::DeviceKind::WaveOut;
  run.device().close();
  const bool taken = run.device().open({44100, 2});
  const bool takenOnWasapi = run.device().kind() == sound::DeviceKind::Wasapi;
  run.device().close();
  std::printf("{\"case\": \"refused format\", \"refusedOpened\": %s, \"refusedOnWaveOut\": %s, "
              "\"takenOpened\": %s, \"takenOnWasapi\": %s}\n",
              refused ? "true" : "false", refusedOnWaveOut ? "true" : "false",
              taken ? "true" : "false", takenOnWasapi ? "true" : "false");
  std::fflush(stdout);
}

// No output at all at start-up (E_NOTFOUND from the enumerator), then a headset connects
// and becomes the default.
void noOutputThenOne() {
  Run run({speakersAndHeadset(), -1, 0.5});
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

// The first activation fails with E_NOTFOUND (the endpoint not ready yet, a headset being
// plugged in), the next works; no notification comes: a knock 300 ms later plays, on WASAPI.
void firstOpeningNotFound() {
  Run run({speakersAndHeadset(), 0, 0.5});
  run.engine().failingOpens = 1;
  run.engine().openFailure = E_NOTFOUND;
  run.knock();
  run.runFor(300);
  run.knock();
  run.runFor(1000);
  run.print("first opening not found");
}

// An engine that offers a 3 ms period through IAudioClient3, a sound in its format longer
// than the start kept in memory: knocks at rest, after the sound and while it plays. With
// the device asking for the smallest period or the engine's default, the file's costs at
// their median or their worst.
void periodCase(const std::string& name, bool smallest, Costs costs) {
  Run run({{{L"low latency", true, fake::kRate * 3 / 1000}}, 0, 2.5, costs, smallest});
  run.load();
  run.runFor(500);
  run.knock();
  run.countLowLatency();
  run.runFor(3000);
  run.knock();
  run.runFor(400);
  run.knock();
  run.runFor(3000);
  run.print(name);
}
void smallestMedian() { periodCase("3 ms period", true, kMedianCosts); }
void smallestWorst() { periodCase("3 ms period, worst costs", true, kWorstCosts); }
void defaultMedian() { periodCase("default period", false, kMedianCosts); }
void defaultWorst() { periodCase("default period, worst costs", false, kWorstCosts); }

// The smallest period asked for on an engine that offers IAudioClient3 but refuses its
// period: asked once per endpoint, not at each opening (a knock after rest opens anew).
void enginePeriodRefused() {
  fake::Endpoint refusing{L"speakers", true, fake::kRate * 3 / 1000};
  refusing.enginePeriod = AUDCLNT_E_UNSUPPORTED_FORMAT;
  Run run({{refusing}, 0, 0.3, kMedianCosts, true});
  for (int i = 0; i < 3; ++i) {
    run.knock();
    run.runFor(300 + sound::KnockPlayer::kGraceMs + 500);  // closed between knocks
  }
  run.print("engine period refused");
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
  bool serve() override { return wasapi_.serve(); }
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

// One knock of FILE, played to its end as the sound thread plays it.
int playReal(const wchar_t* file) {
  winapi::UniqueKernelHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  sound::win32::SystemSound system;
  sound::win32::SystemDecoder decoder;
  WatchedDevice device(event.get());
  sound::win32::TickClock clock;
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

double nowMs() {
  LARGE_INTEGER now{}, frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

int printCosts(const wchar_t* file, int runs) {
  sound::win32::SystemDecoder decoder;
  const std::u16string path = winapi::fromWide(file);
  std::vector<double> open, seek, piece;
  std::vector<int16_t> samples(sound::KnockPlayer::kPieceFrames * 2);
  for (int i = 0; i < runs; ++i) {
    const double a = nowMs();
    sound::OpenedSound opened = decoder.open(path);
    const double b = nowMs();
    if (!opened.stream || opened.stream->format().channels > 2) return 1;
    // Past a second's start, as the player seeks its stream for the next knock.
    const bool sought = opened.stream->seek(opened.stream->format().sampleRate);
    const double c = nowMs();
    opened.stream->read(samples.data(), sound::KnockPlayer::kPieceFrames);
    const double d = nowMs();
    open.push_back(b - a);
    if (sought) seek.push_back(c - b);
    piece.push_back(d - c);
  }
  const auto figures = [](std::vector<double> v) {
    if (v.empty()) return std::string("null");
    std::sort(v.begin(), v.end());
    return "{\"medianMs\": " + std::to_string(v[v.size() / 2]) +
           ", \"worstMs\": " + std::to_string(v.back()) + "}";
  };
  std::printf("{\"runs\": %d, \"open\": %s, \"seek\": %s, \"firstPiece\": %s}\n", runs,
              figures(open).c_str(), figures(seek).c_str(), figures(piece).c_str());
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wstring(argv[1]) == L"mix") return printMixFormat();
  if (argc >= 3 && std::wstring(argv[1]) == L"costs") {
    return printCosts(argv[2], argc >= 4 ? _wtoi(argv[3]) : 50);
  }
  if (argc >= 3 && std::wstring(argv[1]) == L"real") return playReal(argv[2]);
  const struct {
    const wchar_t* name;
    void (*run)();
  } cases[] = {
      {L"invalidated-mid-sound", invalidatedMidSound},
      {L"invalidated-at-the-knock", invalidatedAtTheKnock},
      {L"dead-stream-mid-sound", deadStreamMidSound},
      {L"dead-stream-in-the-tail", deadStreamInTheTail},
      {L"session-disconnected", sessionDisconnected},
      {L"default-changed-between-knocks", defaultChangedBetweenKnocks},
      {L"default-changed-while-playing", defaultChangedWhilePlaying},
      {L"default-changed-in-the-tail", tailOf300Ms},
      {L"default-changed-in-the-knocks-tail", tailOfTheKnock},
      {L"default-changed-during-initialize", notifiedDuringInitialize},
      {L"invalidated-between-padding-and-buffer", invalidatedBetweenPaddingAndBuffer},
      {L"mix-formats", otherMixFormats},
      {L"refused-format", refusedFormatOnly},
      {L"no-output-then-one", noOutputThenOne},
      {L"first-opening-not-found", firstOpeningNotFound},
      {L"3ms-period", smallestMedian},
      {L"3ms-period-worst", smallestWorst},
      {L"default-period", defaultMedian},
      {L"default-period-worst", defaultWorst},
      {L"engine-period-refused", enginePeriodRefused},
  };
  for (const auto& c : cases) {
    bool wanted = argc < 2;
    for (int i = 1; i < argc; ++i) wanted = wanted || std::wstring(argv[i]) == c.name;
    if (wanted) c.run();
  }
  return 0;
}
