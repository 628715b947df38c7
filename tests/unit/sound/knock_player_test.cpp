// The knock's player against a fake file system, decoder (streams of generated sounds),
// device (a bounded queue played by the test), command-string player and clock: the start
// ready before the first knock, the sound streamed to its end, restarts, the file changing,
// the grace period, bounded memory, the fallback, and failures remembered so that nothing
// is retried per knock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "knock_player.h"
#include "utf8_text.h"

namespace sound {
namespace {

constexpr std::u16string_view kPath = u"C:\\p\\木鱼.mp3";
constexpr uint32_t kRate = 44100;

// What a generated sound holds at a frame: quiet before `lead`, then a loud ramp that
// tells every frame (and every file, by `base`) from the others.
struct SoundShape {
  size_t lead = 0;
  size_t frames = 0;  // in all, the lead included
  int base = 1000;
  bool quiet = false;  // nothing audible at all
  int quietTop = 7;    // quiet samples are below this
  int16_t at(size_t frame) const {
    if (quiet || frame < lead) return static_cast<int16_t>(frame % quietTop);
    return static_cast<int16_t>(base + (frame - lead) % 20000);
  }
};

struct World : FileProbe, FileHeads, Decoder, OutputDevice, SoundCommandSink, MonotonicClock {
  // The file: nothing, or its stamp, whether the decoder reads it and what it holds.
  std::optional<FileStamp> stamp = FileStamp{100, 1};
  // The stamp the decoder's handle sees, when it differs from what the probe sees.
  std::optional<FileStamp> handleStamp;
  bool decodable = true;
  std::string head = "OggS\x00\x02";  // what the file starts with
  SoundShape shape{2000, 10 * kRate};
  size_t pulled = 0;  // frames read from every stream
  bool seekable = false;  // streams move to a frame without reading up to it
  // Damage at this frame of each stream, searched past a piece at a time: so many reads
  // come back short (none at all after the first) with more() to come.
  size_t searchAt = SIZE_MAX;
  int searchSteps = 0;
  int opens = 0;
  // Openings, seeks and reads: each costs milliseconds with a real file and codec.
  int costly = 0;
  int liveStreams = 0;  // streams the player holds now (each holds the file open)

  // The device: a queue of at most `capacity` frames, played by play().
  bool deviceThere = true, writeWorks = true;
  int failingWrites = 0;  // the next writes that fail (an endpoint invalidated)
  int failingServes = 0;  // the next serves that fail (a stream dead without an event)
  int serves = 0;
  size_t capacity = 3 * 8192;
  size_t queued = 0;
  std::vector<int16_t> heard;    // everything written since the last cut
  std::vector<int16_t> written;  // everything written, cut or not
  bool isOpen = false;
  bool newOutput = false;  // the system's output changed

  std::u16string fallbackMode = u"playing";
  uint32_t commandResult = 0;
  uint64_t now = 1000;
  std::vector<std::string> log;

  struct Stream final : sound::PcmStream {
    World& world;
    SoundShape shape;
    size_t at = 0;
    int searchLeft;
    Stream(World& w, SoundShape s) : world(w), shape(s), searchLeft(w.searchSteps) {
      ++world.liveStreams;
    }
    ~Stream() override { --world.liveStreams; }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    sound::PcmFormat format() const override { return {kRate, 1}; }
    size_t read(int16_t* out, size_t maxFrames) override {
      ++world.costly;
      if (at == world.searchAt && searchLeft > 0 && --searchLeft > 0) return 0;
      size_t n = std::min(maxFrames, shape.frames - at);
      if (at < world.searchAt && searchLeft > 0) n = std::min(n, world.searchAt - at);
      for (size_t i = 0; i < n; ++i) out[i] = shape.at(at + i);
      at += n;
      world.pulled += n;
      return n;
    }
    bool more() const override { return at == world.searchAt && searchLeft > 0; }
    bool seek(uint64_t frame) override {
      ++world.costly;
      if (!world.seekable) return false;
      at = std::min<size_t>(frame, shape.frames);
      return true;
    }
  };

  std::optional<FileStamp> fileStamp(std::u16string_view) const override { return stamp; }
  std::vector<uint8_t> fileHead(std::u16string_view, size_t bytes) const override {
    return std::vector<uint8_t>(head.begin(), head.begin() + std::min(bytes, head.size()));
  }
  OpenedSound open(std::u16string_view) override {
    ++opens;
    ++costly;
    OpenedSound opened;
    opened.stamp = handleStamp ? handleStamp : stamp;
    if (opened.stamp && decodable) opened.stream = std::make_unique<Stream>(*this, shape);
    return opened;
  }
  bool open(const sound::PcmFormat& format) override {
    log.push_back("open " + std::to_string(format.sampleRate));
    isOpen = deviceThere;
    return deviceThere;
  }
  void cut() override {
    queued = 0;
    heard.clear();
  }
  std::optional<size_t> write(const int16_t* samples, size_t frames) override {
    if (!writeWorks) return std::nullopt;
    if (failingWrites > 0) {
      --failingWrites;
      return std::nullopt;
    }
    const size_t n = std::min(frames, capacity - queued);
    heard.insert(heard.end(), samples, samples + n);
    written.insert(written.end(), samples, samples + n);
    queued += n;
    return n;
  }
  bool serve() override {
    ++serves;
    if (failingServes > 0) {
      --failingServes;
      return false;
    }
    return writeWorks;
  }
  bool playing() override { return queued > 0; }
  void close() override {
    log.push_back("close");
    isOpen = false;
  }
  // On the system's output as it is now, with what was queued carried over.
  bool reopen() override {
    log.push_back("reopen");
    isOpen = deviceThere;
    return deviceThere;
  }
  bool outputChanged() override { return std::exchange(newOutput, false); }
  uint32_t sendSoundCommand(std::u16string_view command, std::u16string* reply) override {
    const std::string text = unit_test::utf8(command);
    log.push_back(text.substr(0, text.find(' ')));
    if (reply) *reply = fallbackMode;
    return commandResult;
  }
  uint64_t milliseconds() const override { return now; }

  std::vector<std::string> take() { return std::exchange(log, {}); }
  // The sound as heard from its first audible frame, `frames` long.
  std::vector<int16_t> expected(size_t from, size_t frames) const {
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames; ++i) out.push_back(shape.at(shape.lead + from + i));
    return out;
  }
  size_t audibleFrames() const { return shape.frames - shape.lead; }
};

using Log = std::vector<std::string>;

struct Player : World {
  KnockPlayer player{*this, *this, *this, *this, *this, *this};
  int mostCostlyInAStep = 0;  // of the steps taken through step()

  template <class Work>
  void step(const Work& work) {
    const int before = costly;
    work();
    mostCostlyInAStep = std::max(mostCostlyInAStep, costly - before);
  }
  // The device plays `frames` frames (as much as it holds), 10 ms a pump.
  void playFor(size_t frames) {
    while (frames > 0 && queued > 0) {
      const size_t n = std::min({frames, queued, size_t{kRate / 100}});
      queued -= n;
      frames -= n;
      now += 10;
      step([this] { player.pump(); });
    }
  }
  void playToTheEnd() { playFor(SIZE_MAX); }
};

TEST(KnockPlayer, TheStartIsReadyBeforeTheFirstKnockAndTheKnockPlaysItFromMemory) {
  Player w;
  w.player.load(kPath);
  EXPECT_EQ(w.take(), Log{"open 44100"});
  EXPECT_TRUE(w.isOpen) << "the device is opened ahead of the first knock";
  const size_t start = kRate * KnockPlayer::kStartMs / 1000;
  EXPECT_EQ(w.pulled, w.shape.lead + start) << "the quiet lead and the start, no more";
  EXPECT_EQ(w.opens, 1);
  ASSERT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{});
  ASSERT_EQ(w.heard.size(), w.capacity);
  EXPECT_EQ(w.heard, w.expected(0, w.capacity)) << "from the first audible sample";
}

// The start plays from memory while the stream is brought past it between the device's
// events: the device is never kept waiting, and the hand-over is sample-exact.
TEST(KnockPlayer, TheHandOverToTheStreamIsQueuedBeforeTheStartRunsOut) {
  const size_t ahead = kRate / 20;  // 50 ms
  for (const bool seekable : {false, true}) {
    for (const bool firstAfterLoad : {true, false}) {
      Player w;
      w.seekable = seekable;
      w.shape = SoundShape{3 * kRate, 3 * kRate + 4 * kRate};  // a 3 s lead: much to pass
      w.player.load(kPath);
      if (!firstAfterLoad) {
        ASSERT_TRUE(w.player.play(kPath));
        w.playFor(2 * kRate);  // the stream for the next knock is ready by now
      }
      const size_t pulledBefore = w.pulled;
      w.written.clear();
      ASSERT_TRUE(w.player.play(kPath));
      if (firstAfterLoad) {
        EXPECT_EQ(w.pulled, pulledBefore) << "the knock decodes nothing: the start is in memory";
      }
      size_t played = 0;
      while (w.queued > 0) {
        const size_t left = w.audibleFrames() - played;
        EXPECT_GE(w.queued, std::min(ahead, left))
            << "at " << played << " frames, seekable " << seekable << ", first " << firstAfterLoad;
        if (w.queued < std::min(ahead, left)) break;
        w.playFor(kRate / 100);
        played += kRate / 100;
      }
      EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames()))
          << "whole, sample for sample: seekable " << seekable << ", first " << firstAfterLoad;
    }
  }
}

// A stream that searches past damage gives short reads (none at all) while more is to come:
// the player asks again at its next steps, the start is read whole, and the sound plays on
// to its end.
TEST(KnockPlayer, AStreamSearchingPastDamageAPieceAtATimeIsPlayedOnToItsEnd) {
  const struct {
    const char* name;
    size_t searchAt;  // frames after the first audible one
  } cases[] = {
      {"in the start", kRate / 2},
      {"past the start", 2 * kRate},
      {"at the end", 4 * kRate - 1000},
  };
  for (const auto& c : cases) {
    for (const bool seekable : {false, true}) {
      Player w;
      w.seekable = seekable;
      w.shape = SoundShape{1000, 1000 + 4 * kRate};
      w.searchAt = 1000 + c.searchAt;
      w.searchSteps = 40;
      w.player.load(kPath);
      for (int knock = 0; knock < 2; ++knock) {
        w.written.clear();
        ASSERT_TRUE(w.player.play(kPath)) << c.name;
        const auto due = [&w] {
          const std::optional<uint64_t> at = w.player.deadline();
          return at && *at <= w.now;
        };
        for (int step = 0; step < 100000 && (w.queued > 0 || due()); ++step) {
          if (w.queued > 0) {
            w.playFor(kRate / 100);
          } else {
            ++w.now;
            w.player.pump();
          }
        }
        EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames()))
            << c.name << ", seekable " << seekable << ", knock " << knock << ": "
            << w.written.size() << " of " << w.audibleFrames() << " frames";
      }
    }
  }
}

// Opening the file, seeking in it and decoding a piece each cost milliseconds (under Wine
// 4.5 ms, 3 ms and 2 ms, an opening 37 ms at worst): together more than a short period's
// buffer holds. So no knock and no step between the device's events does more than one of
// them, whether the stream seeks or reads past the start, for a knock at rest, one while
// the sound plays and one after it.
TEST(KnockPlayer, NoStepDoesMoreThanOneOfTheCostlyOperations) {
  for (const bool seekable : {false, true}) {
    Player w;
    w.seekable = seekable;
    w.shape = SoundShape{2000, 2000 + 3 * kRate};
    w.player.load(kPath);  // the start decoded ahead, with nothing playing: not a step
    for (const size_t playedFor : {size_t{2 * kRate}, SIZE_MAX, SIZE_MAX}) {
      w.written.clear();
      w.step([&w] { EXPECT_TRUE(w.player.play(kPath)); });
      w.playFor(playedFor);
    }
    EXPECT_EQ(w.mostCostlyInAStep, 1) << "seekable " << seekable;
    EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames())) << "seekable " << seekable;
  }
}

TEST(KnockPlayer, AStreamThatSeeksIsNotReadThroughTheLeadAgain) {
  Player w;
  w.seekable = true;
  w.shape = SoundShape{5 * kRate, 5 * kRate + 3 * kRate};
  w.player.load(kPath);
  const size_t start = kRate * KnockPlayer::kStartMs / 1000;
  ASSERT_EQ(w.pulled, w.shape.lead + start) << "the lead is searched once";
  for (int knock = 0; knock < 3; ++knock) {
    ASSERT_TRUE(w.player.play(kPath));
    w.playToTheEnd();
  }
  EXPECT_EQ(w.pulled - (w.shape.lead + start), 3 * (w.audibleFrames() - start))
      << "each knock reads what it plays past the start, nothing more";
}

TEST(KnockPlayer, TheStartIsTheFirstSampleAtMinus60DbfsWithinTheFirstTenSeconds) {
  const size_t searched = size_t{kRate} * KnockPlayer::kLeadSearchMs / 1000;
  const struct {
    const char* name;
    SoundShape shape;
    size_t startsAt;  // the file's frame heard first
  } cases[] = {
      {"samples up to 32 are silence", SoundShape{1000, 3 * kRate, 1000, false, 33}, 1000},
      {"33 is heard", SoundShape{1000, 3 * kRate, 33, false, 7}, 1000},
      {"quiet for 9 s", SoundShape{9 * kRate, 12 * kRate}, 9 * kRate},
      {"quiet for 12 s: from the file's first sample", SoundShape{12 * kRate, 14 * kRate}, 0},
  };
  for (const auto& c : cases) {
    Player w;
    w.shape = c.shape;
    w.player.load(kPath);
    EXPECT_LE(w.pulled, searched + kRate) << c.name << ": the search stops at 10 s";
    ASSERT_TRUE(w.player.play(kPath)) << c.name;
    w.playToTheEnd();
    const size_t heard = c.shape.frames - c.startsAt;
    ASSERT_EQ(w.written.size(), heard) << c.name;
    std::vector<int16_t> want;
    for (size_t i = 0; i < heard; ++i) want.push_back(c.shape.at(c.startsAt + i));
    EXPECT_TRUE(w.written == want) << c.name;
  }
}

TEST(KnockPlayer, StreamsTheSoundWholeToItsEnd) {
  const size_t lengths[] = {100, 8192, kRate, kRate + 1, 10 * kRate + 17};
  for (size_t length : lengths) {
    Player w;
    w.shape.frames = w.shape.lead + length;
    ASSERT_TRUE(w.player.play(kPath)) << length;
    w.playToTheEnd();
    EXPECT_EQ(w.written.size(), length);
    EXPECT_TRUE(w.written == w.expected(0, length)) << length << " frames";
  }
}

// What the sound thread does after a pump() that threw: the sound that plays goes, nothing
// is left to wake up for, and the next knock plays the sound whole from its start.
TEST(KnockPlayer, ASoundLetGoAfterAFailureLeavesNothingPendingAndTheNextKnockPlaysWhole) {
  const struct {
    const char* name;
    bool decodable;
    Log letGo;
  } cases[] = {{"decoded", true, {"close"}}, {"the command-string player", false, {"close"}}};
  for (const auto& c : cases) {
    Player w;
    w.decodable = c.decodable;
    ASSERT_TRUE(w.player.play(kPath)) << c.name;
    w.playFor(kRate / 2);
    w.take();
    w.player.abandon();
    EXPECT_EQ(w.take(), c.letGo) << c.name;
    EXPECT_EQ(w.player.deadline(), std::nullopt) << c.name;
    EXPECT_EQ(w.liveStreams, 0) << c.name << ": the file let go";
    w.written.clear();
    ASSERT_TRUE(w.player.play(kPath)) << c.name;
    if (!c.decodable) continue;
    w.playToTheEnd();
    EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames())) << c.name;
  }
}

TEST(KnockPlayer, AKnockRestartsTheSoundFromItsStartMidStream) {
  Player w;
  ASSERT_TRUE(w.player.play(kPath));
  w.playFor(3 * kRate);  // three seconds in: the start is long gone
  ASSERT_TRUE(w.playing());
  w.written.clear();
  ASSERT_TRUE(w.player.play(kPath));
  ASSERT_GE(w.written.size(), 100u);
  EXPECT_EQ(w.written, w.expected(0, w.written.size())) << "the start again, at once";
  w.playToTheEnd();
  EXPECT_EQ(w.written.size(), w.audibleFrames());
  EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames())) << "whole, from its start, once more";
  EXPECT_LE(w.opens, 3) << "the file opened at the load and once per knock";
}

TEST(KnockPlayer, TwentyKnocksASecondEachStartTheSoundAfresh) {
  Player w;
  for (int knock = 0; knock < 40; ++knock) {
    w.written.clear();
    ASSERT_TRUE(w.player.play(kPath)) << knock;
    ASSERT_GE(w.written.size(), 100u) << "knock " << knock;
    EXPECT_TRUE(std::equal(w.written.begin(), w.written.begin() + 100, w.expected(0, 100).begin()))
        << "knock " << knock;
    w.playFor(kRate / 20);
  }
}

TEST(KnockPlayer, AFileChangedWhileItPlaysIsReadAfreshAtTheNextKnock) {
  Player w;
  ASSERT_TRUE(w.player.play(kPath));
  w.take();
  w.playFor(2 * kRate);
  w.stamp = FileStamp{200, 2};
  w.shape = SoundShape{500, 5 * kRate, 5000};
  w.playFor(kRate);  // the old sound plays on: its stream was opened before the change
  ASSERT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), (Log{"close", "open 44100"}));
  EXPECT_EQ(w.heard, w.expected(0, w.heard.size())) << "the new file from its start";

  // Changed between the probe and the opening behind the knock: the next knock reads it.
  w.handleStamp = FileStamp{300, 3};
  w.stamp = FileStamp{200, 2};
  ASSERT_TRUE(w.player.play(kPath));
  w.take();
  w.stamp = w.handleStamp;
  w.shape.base = 9000;
  ASSERT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), (Log{"close", "open 44100"}));
  EXPECT_EQ(w.heard, w.expected(0, w.heard.size()));
}

TEST(KnockPlayer, ASoundWithNothingAudibleIsNoSoundAndIsNotTriedAgain) {
  Player w;
  w.shape.quiet = true;
  w.shape.frames = 5 * kRate;
  EXPECT_FALSE(w.player.play(kPath));
  EXPECT_EQ(w.player.source(), KnockPlayer::Source::Silent);
  for (int knock = 0; knock < 100; ++knock) {
    w.now += 5000;
    EXPECT_FALSE(w.player.play(kPath));
    w.player.pump();
  }
  EXPECT_EQ(w.take(), Log{}) << "no device is opened";
  EXPECT_EQ(w.opens, 1) << "read once";
  EXPECT_EQ(w.player.deadline(), std::nullopt) << "nothing to wake up for";
  w.stamp = FileStamp{300, 4};
  w.shape.quiet = false;
  EXPECT_TRUE(w.player.play(kPath));
}

TEST(KnockPlayer, TheDeviceStaysOpenForTheGracePeriodAfterTheSoundThenCloses) {
  Player w;
  w.shape.frames = w.shape.lead + kRate / 4;
  ASSERT_TRUE(w.player.play(kPath));
  w.take();
  w.playToTheEnd();
  const uint64_t ended = w.now;
  ASSERT_EQ(w.player.deadline(), ended + KnockPlayer::kGraceMs);
  // A knock within the grace period pays no opening.
  w.now = ended + KnockPlayer::kGraceMs - 1;
  w.player.pump();
  ASSERT_TRUE(w.player.play(kPath));
  w.playToTheEnd();
  EXPECT_EQ(w.take(), Log{});
  w.now = *w.player.deadline() - 1;
  w.player.pump();
  EXPECT_TRUE(w.isOpen);
  w.now += 1;
  w.player.pump();
  EXPECT_EQ(w.take(), Log{"close"});
  EXPECT_FALSE(w.isOpen);
  EXPECT_EQ(w.player.deadline(), std::nullopt) << "at rest: nothing to wake up for";
  ASSERT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{"open 44100"});
  EXPECT_EQ(w.heard, w.expected(0, w.heard.size()));
}

// Where an open device is heard later than one opened afresh (Wine's), the player is made
// with no grace: the device closes as soon as the sound has ended.
TEST(KnockPlayer, WithNoGracePeriodTheDeviceClosesAsTheSoundEnds) {
  World w;
  KnockPlayer player(w, w, w, w, w, w, 0);
  w.shape.frames = w.shape.lead + kRate / 4;
  for (int knock = 0; knock < 2; ++knock) {
    w.written.clear();
    ASSERT_TRUE(player.play(kPath)) << knock;
    EXPECT_EQ(w.take(), Log{"open 44100"}) << "opened afresh, knock " << knock;
    while (w.queued > 0) {
      const size_t n = std::min(w.queued, size_t{kRate / 100});
      w.queued -= n;
      w.now += 10;
      player.pump();
    }
    EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames())) << knock;
    EXPECT_EQ(w.take(), Log{"close"}) << knock;
    EXPECT_EQ(player.deadline(), std::nullopt) << knock;
  }
}

// A stream holds the file's handle, which keeps writers out: the user replacing the sound
// while the program rests must find the file free.
TEST(KnockPlayer, HoldsTheFileOnlyWhileTheSoundPlaysAndIsHeardWholeAfterRest) {
  Player w;
  w.player.load(kPath);
  EXPECT_EQ(w.liveStreams, 0) << "after start-up, with the start kept";
  for (int knock = 0; knock < 2; ++knock) {
    w.written.clear();
    ASSERT_TRUE(w.player.play(kPath)) << knock;
    EXPECT_EQ(w.heard, w.expected(0, w.heard.size())) << knock;
    w.playFor(kRate / 100);
    EXPECT_GE(w.liveStreams, 1) << "the rest is read while it plays";
    w.playToTheEnd();
    EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames())) << "whole, knock " << knock;
    w.now = *w.player.deadline();
    w.player.pump();
    EXPECT_FALSE(w.isOpen) << knock;
    EXPECT_EQ(w.liveStreams, 0) << "at rest after knock " << knock;
  }
}

TEST(KnockPlayer, AnHourLongSoundIsDecodedOnlyAsFarAsItPlays) {
  Player w;
  w.shape.frames = w.shape.lead + size_t{3600} * kRate;
  w.player.load(kPath);
  ASSERT_TRUE(w.player.play(kPath));
  size_t played = 0;
  for (int second = 0; second < 30; ++second) {
    w.playFor(kRate);
    played += kRate;
    // Read from the files beyond what was heard: three starts (at start-up, then the
    // knock's stream and the next one's, each read past the quiet lead and the start), the
    // device's queue and one piece; whatever the length of the file.
    const size_t start = kRate * KnockPlayer::kStartMs / 1000;
    EXPECT_LE(w.pulled - played, 3 * (w.shape.lead + start) + w.capacity + KnockPlayer::kPieceFrames)
        << "after " << second + 1 << " s";
  }
  EXPECT_TRUE(w.playing());
}

TEST(KnockPlayer, FollowsTheFileDeletedPutBackAndReplaced) {
  Player w;
  w.player.load(kPath);
  w.take();
  const struct {
    const char* name;
    std::optional<FileStamp> stamp;
    bool decodable;
    bool played;
    Log log;
  } steps[] = {
      {"unchanged", FileStamp{100, 1}, true, true, {}},
      {"deleted", std::nullopt, true, false, {"close"}},
      {"still gone", std::nullopt, true, false, {}},
      {"put back", FileStamp{100, 1}, true, true, {"open 44100"}},
      {"replaced", FileStamp{120, 2}, true, true, {"close", "open 44100"}},
      {"same size, newer", FileStamp{120, 3}, true, true, {"close", "open 44100"}},
      {"replaced by another format", FileStamp{7, 4}, false, true, {"close", "open", "play"}},
      {"that again", FileStamp{7, 4}, false, true, {"play"}},
      {"gone while the system player has it", std::nullopt, false, false, {"close"}},
      {"put back", FileStamp{7, 5}, false, true, {"open", "play"}},
      {"replaced by another the system plays", FileStamp{8, 6}, false, true,
       {"close", "open", "play"}},
      {"a decodable file again", FileStamp{100, 5}, true, true, {"close", "open 44100"}},
  };
  for (const auto& s : steps) {
    w.stamp = s.stamp;
    w.decodable = s.decodable;
    EXPECT_EQ(w.player.play(kPath), s.played) << s.name;
    EXPECT_EQ(w.take(), s.log) << s.name;
  }
}

// Closed once its sound has been heard out: reported stopped, then its device's delay.
TEST(KnockPlayer, TheCommandStringPlayerIsClosedOnceItsSoundHasBeenHeardOut) {
  Player w;
  w.decodable = false;
  ASSERT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), (Log{"open", "play"}));
  ASSERT_EQ(w.player.deadline(), w.now + KnockPlayer::kFallbackPollMs);
  w.now = *w.player.deadline();
  w.player.pump();
  EXPECT_EQ(w.take(), Log{"status"}) << "still playing";
  w.fallbackMode = u"stopped";
  w.now = *w.player.deadline();
  w.player.pump();
  EXPECT_EQ(w.take(), Log{"status"}) << "its device still plays what it holds";
  ASSERT_EQ(w.player.deadline(), w.now + CommandStringPlayer::kOutputDelayMs);
  w.now = *w.player.deadline() - 1;
  w.player.pump();
  EXPECT_EQ(w.take(), Log{}) << "not asked again, not closed";
  w.now += 1;
  w.player.pump();
  EXPECT_EQ(w.take(), Log{"close"}) << "heard out";
  EXPECT_EQ(w.player.deadline(), std::nullopt) << "at rest: nothing to wake up for";
  ASSERT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), (Log{"open", "play"})) << "opened again for the next knock";
}

// The program ending while the command-string player plays: its device is closed with the
// player, not left to the system.
TEST(KnockPlayer, TheCommandStringPlayerIsClosedWhenThePlayerEnds) {
  World w;
  w.decodable = false;
  {
    KnockPlayer player(w, w, w, w, w, w);
    ASSERT_TRUE(player.play(kPath));
    EXPECT_EQ(w.take(), (Log{"open", "play"}));
  }
  EXPECT_EQ(w.take(), Log{"close"});
}

TEST(KnockPlayer, AFileNeitherPlayerReadsIsNotTriedUntilItChanges) {
  Player w;
  w.decodable = false;
  w.commandResult = 263;  // the system cannot play it either
  EXPECT_FALSE(w.player.play(kPath));
  EXPECT_EQ(w.take(), (Log{"open", "close"})) << "a failed opening is let go";
  for (int knock = 0; knock < 100; ++knock) EXPECT_FALSE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{}) << "nothing is opened or decoded again";
  EXPECT_EQ(w.opens, 1);
  EXPECT_EQ(w.player.source(), KnockPlayer::Source::Unplayable);
  w.stamp = FileStamp{200, 9};
  w.commandResult = 0;
  EXPECT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), (Log{"open", "play"}));
}

TEST(KnockPlayer, AFileThatNamesNoSoundIsNotHandedToTheCommandStringPlayer) {
  Player w;
  w.decodable = false;
  w.head = "not a sound at all";
  for (int knock = 0; knock < 10; ++knock) EXPECT_FALSE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{}) << "no command is sent";
  EXPECT_EQ(w.player.source(), KnockPlayer::Source::Unplayable);
  EXPECT_EQ(w.opens, 1);
  w.stamp = FileStamp{300, 9};
  w.head = "fLaC";
  EXPECT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), (Log{"open", "play"}));
}

TEST(SoundContainer, TheFirstBytesOfSoundsTheSystemMayPlayAndOfOtherFiles) {
  const struct {
    std::string head;
    bool sound;
  } cases[] = {
      {"OggS\x00\x02", true},
      {"fLaC\x00\x00\x00\x22", true},
      {"RIFF\x24\x10\x00\x00WAVE", true},
      {"FORM\x00\x00\x10\x00AIFF", true},
      {std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9", 10), true},  // WMA
      {std::string("\x00\x00\x00\x20" "ftypM4A ", 12), true},
      {"ID3\x04", true},
      {"\xFF\xFB\x90\x64", true},  // an MPEG audio frame
      {"\xFF\xF1\x50\x80", true},  // AAC in ADTS
      {"", false},
      {"Og", false},
      {"not a sound at all", false},
      {"\x89PNG\r\n\x1A\n", false},
      {std::string("\x00\x00\x00\x00\x00\x00", 6), false},
      {"\xFF\x00\x12", false},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes(c.head.begin(), c.head.end());
    EXPECT_EQ(sound::namesASoundContainer(bytes), c.sound) << ::testing::PrintToString(c.head);
  }
}

TEST(KnockPlayer, WithoutADeviceTriesAgainOnlyEveryFewSeconds) {
  Player w;
  w.deviceThere = false;
  w.player.load(kPath);
  EXPECT_EQ(w.take(), Log{"open 44100"});
  const struct {
    uint64_t at;
    bool deviceThere, played;
    Log log;
  } knocks[] = {
      {1000 + 10, false, false, {}},
      {1000 + KnockPlayer::kDeviceRetryMs - 1, false, false, {}},
      {1000 + KnockPlayer::kDeviceRetryMs, false, false, {"open 44100"}},
      {1000 + KnockPlayer::kDeviceRetryMs + 500, true, false, {}},
      {1000 + 2 * KnockPlayer::kDeviceRetryMs, true, true, {"open 44100"}},
      {1000 + 2 * KnockPlayer::kDeviceRetryMs + 1, true, true, {}},
  };
  for (const auto& k : knocks) {
    w.now = k.at;
    w.deviceThere = k.deviceThere;
    EXPECT_EQ(w.player.play(kPath), k.played) << k.at;
    EXPECT_EQ(w.take(), k.log) << k.at;
  }
}

TEST(KnockPlayer, ADeviceThatStopsWorkingIsClosedAndTriedAgainLater) {
  Player w;
  ASSERT_TRUE(w.player.play(kPath));
  w.take();
  w.writeWorks = false;
  w.playFor(w.capacity);  // the device fails while the sound streams, and again reopened
  EXPECT_EQ(w.take(), (Log{"reopen", "close"}));
  EXPECT_FALSE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{});
  w.writeWorks = true;
  w.now += KnockPlayer::kDeviceRetryMs;
  EXPECT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{"open 44100"});
}

// An endpoint invalidated under the sound (the speaker unplugged): the device is opened again
// at once and the sound goes on where it was, whether the failure meets the knock's first
// write or a later one; the next knock plays at once, with no wait for a retry.
TEST(KnockPlayer, ADeviceThatFailsUnderTheSoundIsOpenedAgainAtOnceAndTheSoundGoesOn) {
  for (const bool atTheKnock : {false, true}) {
    SCOPED_TRACE(atTheKnock ? "at the knock's first write" : "while the sound streams");
    Player w;
    ASSERT_TRUE(w.player.play(kPath));
    w.playFor(kRate / 2);
    w.take();
    w.failingWrites = 1;
    if (atTheKnock) {
      w.written.clear();
      ASSERT_TRUE(w.player.play(kPath));
    } else {
      w.playFor(w.capacity);
    }
    EXPECT_EQ(w.take(), Log{"reopen"});
    w.playToTheEnd();
    if (atTheKnock) {
      EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames())) << "whole";
    }
    w.now += 100;  // within what used to be the wait for a retry
    w.written.clear();
    ASSERT_TRUE(w.player.play(kPath));
    ASSERT_FALSE(w.written.empty());
    EXPECT_EQ(w.written, w.expected(0, w.written.size())) << "the next knock from its start";
  }
}

// A stream that dies signals nothing more (no room made, no event): while a sound plays the
// player serves the device at its deadline anyway, finds it dead and opens it again.
TEST(KnockPlayer, WhileTheSoundPlaysADeadStreamIsFoundAtTheDeadlineWithoutAnEvent) {
  Player w;
  w.shape.frames = w.shape.lead + kRate / 4;  // all of it in the start: no stream to read
  ASSERT_TRUE(w.player.play(kPath));
  w.take();
  ASSERT_EQ(w.player.deadline(), w.now + KnockPlayer::kStreamWatchMs);
  w.failingServes = 1;
  w.now += KnockPlayer::kStreamWatchMs;
  w.player.pump();  // at the deadline
  EXPECT_EQ(w.take(), Log{"reopen"});
  EXPECT_EQ(w.player.deadline(), w.now + KnockPlayer::kStreamWatchMs);
  w.playToTheEnd();
  EXPECT_EQ(w.player.deadline(), w.now + KnockPlayer::kGraceMs) << "then the grace period";
}

// What a reopened device carried over is its own to play: it is served at each event even
// when the player has nothing more to write, so it plays out and the sound ends after it.
TEST(KnockPlayer, TheDeviceIsServedAtEveryEventAlsoOnceTheWholeSoundIsQueued) {
  Player w;
  w.shape.frames = w.shape.lead + kRate / 4;
  ASSERT_TRUE(w.player.play(kPath));
  const int before = w.serves;
  w.player.pump();
  w.player.pump();
  EXPECT_EQ(w.serves, before + 2);
}

// Under WASAPI a failed opening is tried again soon, then later and later up to the last
// wait; an opening that works or a new output starts again from the first wait.
TEST(KnockPlayer, AFailedOpeningIsTriedAgainAfterAGrowingWaitThatANewOutputEnds) {
  World w;
  KnockPlayer player(w, w, w, w, w, w, KnockPlayer::kGraceMs, DeviceRetry{100, 400});
  w.deviceThere = false;
  const struct {
    uint64_t after;  // ms after the step before
    bool newOutput;
    bool deviceThere;
    Log log;
  } knocks[] = {
      {0, false, false, {"open 44100"}},      // waits 100
      {99, false, false, {}},
      {1, false, false, {"open 44100"}},      // waits 200
      {199, false, false, {}},
      {1, false, false, {"open 44100"}},      // waits 400
      {400, false, false, {"open 44100"}},    // waits 400, the last wait
      {399, false, false, {}},
      {0, true, false, {"open 44100"}},       // a new output: at once, then 100 again
      {100, false, true, {"open 44100"}},
  };
  for (const auto& k : knocks) {
    w.now += k.after;
    w.deviceThere = k.deviceThere;
    w.newOutput = k.newOutput;
    SCOPED_TRACE(w.now);
    player.play(kPath);
    EXPECT_EQ(w.take(), k.log);
  }
}

// The device opened ahead of the first knock holds the output for a grace period: it is
// closed when that ends, and the knock after opens it again. The whole period also where a
// device that has played is closed at once (a device that has not played queues nothing).
TEST(KnockPlayer, TheDeviceOpenedAtStartUpIsClosedAfterTheGracePeriod) {
  for (const uint64_t grace : {KnockPlayer::kGraceMs, uint64_t{0}}) {
    SCOPED_TRACE(grace);
    World w;
    KnockPlayer player(w, w, w, w, w, w, grace);
    player.load(kPath);
    EXPECT_EQ(w.take(), Log{"open 44100"});
    ASSERT_EQ(player.deadline(), w.now + KnockPlayer::kGraceMs);
    w.now += KnockPlayer::kGraceMs - 1;
    player.pump();
    EXPECT_TRUE(w.isOpen);
    w.now += 1;
    player.pump();
    EXPECT_EQ(w.take(), Log{"close"});
    EXPECT_EQ(player.deadline(), std::nullopt);
    ASSERT_TRUE(player.play(kPath));
    EXPECT_EQ(w.take(), Log{"open 44100"});
    EXPECT_EQ(w.heard, w.expected(0, w.heard.size()));
  }
}

// The system's output changes (headphones plugged in): an open device is opened anew on it
// at once, between knocks (the next knock pays no opening) or under a sound, which goes on
// where it was; a device at rest is opened on the new output by the next knock anyway.
TEST(KnockPlayer, TheDeviceFollowsTheSystemsOutput) {
  const struct {
    const char* when;
    bool load;        // the device opened at start-up, no knock yet
    bool playing;     // the change comes while the sound plays
    bool rested;      // the device closed after the grace period
    Log atTheChange;  // when the player hears of it
    Log atTheKnock;
  } cases[] = {
      {"after start-up", true, false, false, {"reopen"}, {}},
      {"between knocks", false, false, false, {"reopen"}, {}},
      {"while the sound plays", false, true, false, {"reopen"}, {}},
      {"at rest", false, false, true, {}, {"open 44100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    Player w;
    w.shape.frames = w.shape.lead + 3 * kRate;
    if (c.load) {
      w.player.load(kPath);
    } else {
      ASSERT_TRUE(w.player.play(kPath));
      w.playFor(c.playing ? kRate : SIZE_MAX);
    }
    if (c.rested) {
      w.now = *w.player.deadline();
      w.player.pump();
    }
    w.take();
    w.newOutput = true;
    w.player.pump();  // the device's event
    EXPECT_EQ(w.take(), c.atTheChange);
    if (c.playing) {
      w.playToTheEnd();
      EXPECT_TRUE(w.written == w.expected(0, w.audibleFrames())) << "on to its end, in order";
      w.take();
    }
    w.written.clear();
    ASSERT_TRUE(w.player.play(kPath));
    EXPECT_EQ(w.take(), c.atTheKnock);
    ASSERT_FALSE(w.written.empty());
    EXPECT_EQ(w.written, w.expected(0, w.written.size()));
  }
}

// An opening that failed waits for the retry, unless the system has a new output meanwhile
// (the headset that was connecting is there): the next knock tries it.
TEST(KnockPlayer, ANewOutputEndsTheWaitAfterAFailedOpening) {
  Player w;
  w.deviceThere = false;
  w.player.load(kPath);
  w.now += 10;
  EXPECT_FALSE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{"open 44100"});
  w.deviceThere = true;
  w.newOutput = true;
  w.player.pump();
  EXPECT_EQ(w.take(), Log{});
  w.now += 1000;
  EXPECT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{"open 44100"});
  EXPECT_EQ(w.heard, w.expected(0, w.heard.size()));
}

}  // namespace
}  // namespace sound
