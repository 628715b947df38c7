// The command-string player on its own, against a log of the commands it sends and a file
// whose stamp each test sets: it keeps one device open under its alias and restarts it,
// opens again after a failure, and follows the file away and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "command_string_sound.h"
#include "recording_form.h"

namespace merit {
namespace {

using Calls = std::vector<std::string>;

constexpr char16_t kPath[] = u"C:\\Program Files\\Sandalby\\木鱼.mp3";
constexpr char kOpen[] = R"(open "C:\Program Files\Sandalby\木鱼.mp3" alias 木鱼)";
constexpr char kPlay[] = "play 木鱼 from 0";

class CommandLog final : public SoundCommandSink, public FileProbe {
 public:
  uint32_t sendSoundCommand(std::u16string_view command, std::u16string* = nullptr) override {
    sent.push_back(testing::utf8(command));
    const auto found = results.find(std::u16string(command));
    return found == results.end() ? 0 : found->second;
  }
  std::optional<FileStamp> fileStamp(std::u16string_view) const override { return file; }

  Calls sent;
  std::map<std::u16string, uint32_t> results;  // 0 for commands not listed
  std::optional<FileStamp> file = FileStamp{4179, 1};
};

TEST(CommandStringSound, LaterPlaysRestartTheOpenSoundUnderTheSameAlias) {
  CommandLog log;
  CommandStringSound sound(u"木鱼");
  EXPECT_TRUE(sound.play(log, log, kPath));
  log.sent.clear();
  EXPECT_TRUE(sound.play(log, log, kPath));
  EXPECT_TRUE(sound.play(log, log, kPath));
  EXPECT_EQ(log.sent, (Calls{kPlay, kPlay}));
}

TEST(CommandStringSound, SoundThatFailedIsOpenedAgainAtTheNextPlay) {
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
    CommandStringSound sound(u"木鱼");
    log.results = c.firstResults;
    EXPECT_FALSE(sound.play(log, log, kPath)) << c.name;
    EXPECT_EQ(log.sent, c.first) << c.name;
    // The file is good now: the next play opens it and plays.
    log.results.clear();
    log.sent.clear();
    EXPECT_TRUE(sound.play(log, log, kPath)) << c.name;
    EXPECT_EQ(log.sent, (Calls{kOpen, kPlay})) << c.name;
  }
}

TEST(CommandStringSound, FileThatGoesAwayOrChangesIsClosedAndOpenedAfresh) {
  CommandLog log;
  CommandStringSound sound(u"木鱼");
  const struct {
    const char* what;
    std::optional<FileStamp> file;
    Calls commands;
  } steps[] = {
      {"first play", FileStamp{4179, 1}, {kOpen, kPlay}},
      {"same file", FileStamp{4179, 1}, {kPlay}},
      {"file deleted", std::nullopt, {"close 木鱼"}},
      {"still gone", std::nullopt, {}},
      {"put back", FileStamp{4179, 7}, {kOpen, kPlay}},
      {"replaced", FileStamp{9000, 8}, {"close 木鱼", kOpen, kPlay}},
  };
  for (const auto& step : steps) {
    log.file = step.file;
    log.sent.clear();
    sound.play(log, log, kPath);
    EXPECT_EQ(log.sent, step.commands) << step.what;
  }
}

}  // namespace
}  // namespace merit
