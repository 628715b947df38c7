// The command-string player on its own, against a log of the commands it sends: it keeps one
// device open under its alias and restarts it, and opens again after a failure. (Following
// the file away and back is the knock player's, which owns the file's stamp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "command_string_player.h"
#include "utf8_text.h"

namespace sound {
namespace {

using Calls = std::vector<std::string>;

constexpr char16_t kPath[] = u"C:\\Program Files\\Sandalby\\木鱼.mp3";
constexpr char kOpen[] = R"(open "C:\Program Files\Sandalby\木鱼.mp3" alias 木鱼)";
constexpr char kPlay[] = "play 木鱼 from 0";

class CommandLog final : public SoundCommandSink {
 public:
  uint32_t sendSoundCommand(std::u16string_view command, std::u16string* = nullptr) override {
    sent.push_back(unit_test::utf8(command));
    const auto found = results.find(std::u16string(command));
    return found == results.end() ? 0 : found->second;
  }

  Calls sent;
  std::map<std::u16string, uint32_t> results;  // 0 for commands not listed
};

TEST(CommandStringPlayer, LaterPlaysRestartTheOpenSoundUnderTheSameAlias) {
  CommandLog log;
  CommandStringPlayer sound(u"木鱼");
  EXPECT_TRUE(sound.play(log, kPath));
  log.sent.clear();
  EXPECT_TRUE(sound.play(log, kPath));
  EXPECT_TRUE(sound.play(log, kPath));
  EXPECT_EQ(log.sent, (Calls{kPlay, kPlay}));
}

TEST(CommandStringPlayer, SoundThatFailedIsOpenedAgainAtTheNextPlay) {
  const std::u16string open = u"open \"C:\\Program Files\\Sandalby\\木鱼.mp3\" alias 木鱼";
  const struct {
    const char* name;
    std::map<std::u16string, uint32_t> firstResults;
    Calls first;
  } cases[] = {
      {"file missing at the first play", {{open, 275}}, {kOpen, "close 木鱼"}},
      {"file opened but unplayable", {{u"play 木鱼 from 0", 277}}, {kOpen, kPlay, "close 木鱼"}},
  };
  for (const auto& c : cases) {
    CommandLog log;
    CommandStringPlayer sound(u"木鱼");
    log.results = c.firstResults;
    EXPECT_FALSE(sound.play(log, kPath)) << c.name;
    EXPECT_EQ(log.sent, c.first) << c.name;
    // The file is good now: the next play opens it and plays.
    log.results.clear();
    log.sent.clear();
    EXPECT_TRUE(sound.play(log, kPath)) << c.name;
    EXPECT_EQ(log.sent, (Calls{kOpen, kPlay})) << c.name;
  }
}

}  // namespace
}  // namespace sound
