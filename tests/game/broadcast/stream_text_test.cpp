/*
 * Checks the text shown and posted with the stream, and the timing and placing of its picture. The
 * text tests parse a small line-based file into tips, a banner and chat lines, write it back, and
 * ask which tip is due at a given time. The picture tests feed made-up times to the frame pacer
 * and screen sizes to the letterbox, so no real clock or window is involved.
 */
#include <gtest/gtest.h>

#include "game/broadcast/broadcast.h"
#include "game/broadcast/stream_text.h"

using namespace std::chrono_literals;

namespace {

TEST(StreamText, ReadsTipsChatAndTheLastBanner) {
  struct Case {
    const char* what;
    std::string file;
    game::StreamText want;
  };
  // Seventy letters, of which the banner case takes 59. With " tail" that makes 64 characters; the
  // cut to 60 ends on the space, and trimming leaves 59. So the trim must also come after the cut.
  const std::string longBanner(70, 'b');
  const Case cases[] = {
      {"prefixes on trimmed lines, texts trimmed and cleaned",
       "  tip:  Type !food C4  \r\n# tip: a note\nchat: hello   chat\n\nbanner: Live\n",
       {{"Type !food C4"}, "Live", {"hello chat"}}},
      {"the last banner wins, even an empty one", "banner: one\nbanner: two\nbanner:\n", {{}, "", {}}},
      {"prefixes are case sensitive", "Tip: no\nTIP: no\nchat:yes\n", {{}, "", {"yes"}}},
      {"a tip of spaces or of non-ASCII only is dropped", "tip:    \ntip: \xF0\x9F\x90\x9F\ntip: ok\n", {{"ok"}, "", {}}},
      {"a long banner is cut to 60 and trimmed", "banner: " + longBanner.substr(0, 59) + " tail",
       {{}, longBanner.substr(0, 59), {}}},
      {"a tip is cut to 90", "tip: " + std::string(100, 't'), {{std::string(90, 't')}, "", {}}},
      {"a chat line is cut to 200", "chat: " + std::string(250, 'c'), {{}, "", {std::string(200, 'c')}}},
      {"no final line break", "tip: last", {{"last"}, "", {}}},
  };
  for (const auto& c : cases) {
    const game::StreamText got = game::parseStreamText(c.file);
    EXPECT_EQ(got, c.want) << c.what;
    // Parsing the written file must give the same value again, so cleaned and cut text has to pass
    // through a second time unchanged.
    EXPECT_EQ(game::parseStreamText(game::streamTextFile(got)), got) << "written back: " << c.what;
  }
}

TEST(StreamText, TheEmbeddedDefaultHasSevenTipsNoBannerAndTwoChatLines) {
  const game::StreamText t = game::parseStreamText(game::defaultStreamTextFile());
  ASSERT_EQ(t.tips.size(), 7u);
  const char* commands[] = {"!food", "!swimlet", "!name", "!mud", "!predator", "!family", "!swarm"};
  // The order counts too: tip i must name command i.
  for (std::size_t i = 0; i < 7; ++i) EXPECT_NE(t.tips[i].find(commands[i]), std::string::npos) << t.tips[i];
  EXPECT_TRUE(t.banner.empty());
  ASSERT_EQ(t.chat.size(), 2u);
  EXPECT_NE(t.chat[1].find("A to H"), std::string::npos);
}

TEST(StreamText, TipsTakeTurnsNineSecondsInEveryForty) {
  const std::vector<std::string> tips = {"one", "two", "three"};
  struct Case {
    base::Duration at;
    std::string tip;
    double opacity;
  };
  // A tip fades over 600 ms at both ends, so 300 ms after its start and 300 ms before its end it
  // is at one half. At 121 s three periods of 40 s have passed, and three tips bring the turn back
  // to the first.
  const Case cases[] = {
      {-1s, "", 0},          {0s, "one", 0},        {300ms, "one", 0.5},   {600ms, "one", 1},
      {8700ms, "one", 0.5},  {9s, "one", 0},        {9001ms, "", 0},       {39s, "", 0},
      {41s, "two", 1},       {81s, "three", 1},     {121s, "one", 1},
  };
  for (const auto& c : cases) {
    const auto [tip, opacity] = game::tipNow(tips, c.at);
    // At opacity 0 nothing is drawn, so the name returned there is left open.
    if (c.opacity > 0) EXPECT_EQ(tip, c.tip) << c.at.count();
    EXPECT_NEAR(opacity, c.opacity, 1e-9) << c.at.count();
  }
  // An empty list must give opacity 0; there is no tip to take a turn.
  EXPECT_EQ(game::tipNow({}, 1s).second, 0);
}

TEST(Broadcast, FramesComeAtMostOncePerIntervalAndNeverInABurst) {
  const base::Duration interval = std::chrono::duration_cast<base::Duration>(1s) / 30;
  base::TimePoint t0{std::chrono::hours(1)};
  game::FramePacer pacer(interval, t0);
  // A 60 Hz display: every second frame is captured.
  int captured = 0;
  // In whole nanoseconds two display steps make 33,333,332, one less than the interval, so the
  // test counts frames and doesn't fix which ones are taken.
  const base::Duration display = std::chrono::duration_cast<base::Duration>(1s) / 60;
  for (int i = 0; i < 60; ++i) captured += pacer.due(t0 + i * display) ? 1 : 0;
  EXPECT_EQ(captured, 30);
  // After a one-second stall: one frame now, the next one interval later, not a burst.
  const base::TimePoint after = t0 + 2s;
  // The new interval runs from this late frame, not from the times missed during the stall. One
  // nanosecond early is still refused, and the exact moment is accepted.
  EXPECT_TRUE(pacer.due(after));
  EXPECT_FALSE(pacer.due(after + display));
  EXPECT_FALSE(pacer.due(after + interval - 1ns));
  EXPECT_TRUE(pacer.due(after + interval));
}

TEST(Broadcast, TheScreenIsLetterboxedIntoTheStream) {
  struct Case {
    int fw, fh, sw, sh;
    double scale, x, y;
  };
  const Case cases[] = {
      {1280, 720, 1280, 800, 0.9, 64, 0},  // bars left and right
      {1280, 720, 1280, 720, 1, 0, 0},
      {1280, 720, 1600, 900, 0.8, 0, 0},
      {1280, 720, 1280, 1440, 0.5, 320, 0},
      {1280, 720, 2560, 1000, 0.5, 0, 110},  // bars top and bottom
  };
  for (const auto& c : cases) {
    // The expected scale is the smaller of the width and height ratios, and the rest is split
    // evenly. For 1280x800 that is min(1, 0.9); the picture becomes 1152 wide, leaving 64 on each
    // side.
    const game::Letterbox b = game::letterbox(c.fw, c.fh, c.sw, c.sh);
    EXPECT_NEAR(b.scale, c.scale, 1e-9);
    EXPECT_NEAR(b.x, c.x, 1e-9);
    EXPECT_NEAR(b.y, c.y, 1e-9);
  }
}

}  // namespace
