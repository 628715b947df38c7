// The knock's player against a fake file system, decoder, device, command-string player
// and clock: idle, playing, restart, the file changing, the fallback, and failures
// remembered so that nothing is retried per knock.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "knock_player.h"
#include "recording_form.h"

namespace merit {
namespace {

constexpr std::u16string_view kPath = u"C:\\p\\木鱼.mp3";

// One object plays all five roles and writes to one log, so a test can check the order of calls
// across decoder, device and command player. Reading the stamp or the clock is not logged.
struct World : FileProbe, WholeSoundDecoder, SoundDevice, SoundCommandSink, MonotonicClock {
  // The file: nothing, or its stamp and whether the decoder reads it.
  std::optional<FileStamp> stamp = FileStamp{100, 1};
  // When false, decoding fails and the player has to turn to the command strings.
  bool decodable = true;
  // The first answers prepare, the second restart, so a device can open and still fail to play.
  bool deviceThere = true, restartWorks = true;
  // The answer to every command alike; 0 is success.
  uint32_t commandResult = 0;
  // Stands still unless a test moves it, which makes the retry times exact.
  uint64_t now = 1000;
  std::vector<std::string> log;

  std::optional<FileStamp> fileStamp(std::u16string_view) const override { return stamp; }
  std::optional<sound::PcmSound> decode(std::u16string_view) override {
    log.push_back("decode");
    if (!decodable) return std::nullopt;
    // One sample per byte of the stamp's size, so "prepare 120" in the log shows which file was
    // decoded. The stamp must be set when this is called.
    return sound::PcmSound{44100, 1, std::vector<int16_t>(int(stamp->size), 1000)};
  }
  bool prepare(std::shared_ptr<const sound::PcmSound> s) override {
    log.push_back("prepare " + std::to_string(s->samples.size()));
    return deviceThere;
  }
  bool restart() override {
    log.push_back("restart");
    return restartWorks;
  }
  void release() override { log.push_back("release"); }
  uint32_t sendSoundCommand(std::u16string_view command) override {
    // Keeps the command's first word only, such as "open" or "play", leaving out path and alias.
    log.push_back(testing::utf8(command).substr(0, testing::utf8(command).find(' ')));
    return commandResult;
  }
  uint64_t milliseconds() const override { return now; }

  // Empties the log as it returns it, so each check sees only the calls since the one before.
  std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

// World is a base, so it is fully constructed before the player receives it in its five roles.
struct Player : World {
  KnockPlayer player{*this, *this, *this, *this, *this};
};

TEST(KnockPlayer, DecodesOnceAtLoadThenEachKnockOnlyRestarts) {
  Player w;
  w.player.load(kPath);
  EXPECT_EQ(w.take(), (Log{"decode", "prepare 100"}));
  for (int knock = 0; knock < 3; ++knock) {
    EXPECT_TRUE(w.player.play(kPath));
    EXPECT_EQ(w.take(), Log{"restart"}) << "knock " << knock;
  }
  EXPECT_EQ(w.player.source(), KnockPlayer::Source::Decoded);
}

TEST(KnockPlayer, AKnockBeforeTheLoadDecodesAndPlays) {
  Player w;
  EXPECT_TRUE(w.player.play(kPath));
  // The same work as a load, done within the knock, followed by the restart.
  EXPECT_EQ(w.take(), (Log{"decode", "prepare 100", "restart"}));
}

TEST(KnockPlayer, FollowsTheFileDeletedPutBackAndReplaced) {
  Player w;
  w.player.load(kPath);
  w.take();
  // The steps share one player and each builds on the last, so their order matters. The device is
  // released once when the file goes, not again while it is gone. A newer stamp of the same size,
  // {120, 3} after {120, 2}, still means a fresh decode. The command player stays open between
  // knocks and is closed when a decodable file returns.
  const struct {
    const char* name;
    std::optional<FileStamp> stamp;
    bool decodable;
    bool played;
    Log log;
  } steps[] = {
      {"unchanged", FileStamp{100, 1}, true, true, {"restart"}},
      {"deleted", std::nullopt, true, false, {"release"}},
      {"still gone", std::nullopt, true, false, {}},
      {"put back", FileStamp{100, 1}, true, true, {"decode", "prepare 100", "restart"}},
      {"replaced", FileStamp{120, 2}, true, true, {"release", "decode", "prepare 120", "restart"}},
      {"same size, newer", FileStamp{120, 3}, true, true, {"release", "decode", "prepare 120", "restart"}},
      {"replaced by another format", FileStamp{7, 4}, false, true, {"release", "decode", "open", "play"}},
      {"that again", FileStamp{7, 4}, false, true, {"play"}},
      {"a decodable file again", FileStamp{100, 5}, true, true, {"close", "decode", "prepare 100", "restart"}},
  };
  for (const auto& s : steps) {
    w.stamp = s.stamp;
    w.decodable = s.decodable;
    EXPECT_EQ(w.player.play(kPath), s.played) << s.name;
    EXPECT_EQ(w.take(), s.log) << s.name;
  }
}

TEST(KnockPlayer, AFileNeitherPlayerReadsIsNotTriedUntilItChanges) {
  Player w;
  w.decodable = false;
  w.commandResult = 263;  // the system cannot play it either
  EXPECT_FALSE(w.player.play(kPath));
  // The open fails, so no play follows.
  EXPECT_EQ(w.take(), (Log{"decode", "open"}));
  for (int knock = 0; knock < 100; ++knock) EXPECT_FALSE(w.player.play(kPath));
  EXPECT_EQ(w.take(), Log{}) << "nothing is opened or decoded again";
  EXPECT_EQ(w.player.source(), KnockPlayer::Source::Unplayable);
  // A new stamp is what clears the remembered failure; the file still does not decode, but the
  // command strings now work.
  w.stamp = FileStamp{200, 9};
  w.commandResult = 0;
  EXPECT_TRUE(w.player.play(kPath));
  EXPECT_EQ(w.take(), (Log{"decode", "open", "play"}));
}

TEST(KnockPlayer, WithoutADeviceTriesAgainOnlyEveryFewSeconds) {
  Player w;
  w.deviceThere = false;
  w.player.load(kPath);
  EXPECT_EQ(w.take(), (Log{"decode", "prepare 100"}));
  // The wait runs from the last failed attempt, at first the load at 1000, and ends exactly at
  // kDeviceRetryMs. The failed retry starts a new wait, so the knock 500 ms later does nothing
  // although the device is back. The decoded sound is kept throughout, so a retry prepares without
  // decoding.
  const struct {
    uint64_t at;
    bool deviceThere, played;
    Log log;
  } knocks[] = {
      {1000 + 10, false, false, {}},
      {1000 + KnockPlayer::kDeviceRetryMs - 1, false, false, {}},
      {1000 + KnockPlayer::kDeviceRetryMs, false, false, {"prepare 100"}},
      {1000 + KnockPlayer::kDeviceRetryMs + 500, true, false, {}},
      {1000 + 2 * KnockPlayer::kDeviceRetryMs, true, true, {"prepare 100", "restart"}},
      {1000 + 2 * KnockPlayer::kDeviceRetryMs + 1, true, true, {"restart"}},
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
  w.player.play(kPath);
  w.take();
  w.restartWorks = false;
  EXPECT_FALSE(w.player.play(kPath));
  // The failed restart loses this knock: the device is released and not prepared again at once.
  EXPECT_EQ(w.take(), (Log{"restart", "release"}));
  EXPECT_FALSE(w.player.play(kPath));
  // The wait has begun, so this knock does not touch the device.
  EXPECT_EQ(w.take(), Log{});
  w.restartWorks = true;
  w.now += KnockPlayer::kDeviceRetryMs;
  EXPECT_TRUE(w.player.play(kPath));
  // No "decode" here, because the sound outlives the device's release while the file is unchanged.
  EXPECT_EQ(w.take(), (Log{"prepare 100", "restart"}));
}

}  // namespace
}  // namespace merit
