/*
 * Checks the exact command strings that playing a sound sends, and which of their results decides
 * the outcome. A recording sink stands in for the real one: it logs each command and answers with
 * a result chosen by the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "close_open_play.h"
#include "utf8_text.h"

namespace bench {
namespace {

class SoundLog final : public sound::SoundCommandSink {
 public:
  uint32_t sendSoundCommand(std::u16string_view command, std::u16string* = nullptr) override {
    sent.push_back(unit_test::utf8(command));
    // A command without an entry succeeds with 0. The keys must match the sent text exactly, or a
    // planned failure would go unnoticed.
    const auto found = results.find(std::u16string(command));
    return found == results.end() ? 0 : found->second;
  }
  std::vector<std::string> sent;
  std::map<std::u16string, uint32_t> results;
};

TEST(PlayMciSound, SendsCloseOpenPlayAndWaitsOnlyForFlagOne) {
  const struct {
    int32_t wait;
    const char* play;
  } cases[] = {{0, "play 木鱼"}, {1, "play 木鱼 wait"}, {2, "play 木鱼"}, {-1, "play 木鱼"}};
  for (const auto& c : cases) {
    SoundLog log;
    playMciSound(log, u"D:\\功德 目录\\木鱼.mp3", u"木鱼", c.wait);
    EXPECT_EQ(log.sent, (std::vector<std::string>{
                            "close 木鱼", R"(open "D:\功德 目录\木鱼.mp3" alias 木鱼)", c.play}))
        << "wait " << c.wait;
  }
}

// A failed close or open neither stops the sequence nor changes the answer: 263 and 275 followed
// by a play result of 0 still counts as played.
TEST(PlayMciSound, ReportsOnlyThePlayResult) {
  const struct {
    uint32_t close, open, play;
    bool played;
  } cases[] = {{0, 0, 0, true},
               {263, 0, 0, true},
               {263, 275, 0, true},
               {0, 0, 263, false},
               {263, 275, 263, false}};
  for (const auto& c : cases) {
    SoundLog log;
    log.results = {{u"close a", c.close}, {u"open \"p\" alias a", c.open}, {u"play a", c.play}};
    EXPECT_EQ(playMciSound(log, u"p", u"a", 0), c.played)
        << c.close << " " << c.open << " " << c.play;
    EXPECT_EQ(log.sent.size(), 3u);
  }
}

}  // namespace
}  // namespace bench
