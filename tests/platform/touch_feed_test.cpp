// The touch feed's lines and how a stream of bytes is cut into them.
#include <gtest/gtest.h>

#include <fstream>

#include "fakes/temp_dir.h"
#include "platform/touch_feed.h"

using platform::FeedSplitter;
using platform::FeedTouch;
using platform::parseFeedLine;

TEST(TouchFeed, ReadsTheThreeKindsOfLine) {
  using K = FeedTouch::Kind;
  const std::vector<std::pair<std::string, FeedTouch>> good = {
      {"down 1 640 400", {K::Down, 1, 640, 400}},
      {"move 1 650 410", {K::Move, 1, 650, 410}},
      {"up 1", {K::Up, 1, 0, 0}},
      {"  down\t7  0 65535\r", {K::Down, 7, 0, 65535}},  // spaces, tabs and a carriage return
      {"up 999999999", {K::Up, 999999999, 0, 0}},
  };
  for (const auto& [line, want] : good) {
    auto t = parseFeedLine(line);
    ASSERT_TRUE(t.ok()) << line << ": " << t.error().message;
    EXPECT_EQ(*t, want) << line;
    EXPECT_EQ(parseFeedLine(platform::feedLineText(*t)).value(), want) << line;
  }
  const std::vector<std::string> bad = {
      "",          "   ",          "tap 1 2 3",        "DOWN 1 2 3",    "down 1 2",        "down 1 2 3 4",
      "up",        "up 1 2",       "down -1 2 3",      "down 1 -2 3",   "down 1 2 65536",  "up 1000000000",
      "down x 2 3", "down 1 2.5 3", "down 1 +2 3",     "down 1 2 3\r\r", "move 99999999999999999999 1 1",
      std::string(101, ' ') + "up 1",
  };
  for (const auto& line : bad) EXPECT_FALSE(parseFeedLine(line).ok()) << '"' << line << '"';
}

TEST(TouchFeed, SplitterKeepsUnfinishedLinesAndDropsOverlongOnesWhole) {
  FeedSplitter s;
  std::vector<std::string> lines;
  s.add("down 1 10 ", lines);
  EXPECT_TRUE(lines.empty());
  s.add("20\nup 1\nmo", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"down 1 10 20", "up 1"}));
  lines.clear();
  // An overlong line in three pieces is dropped whole; the next line is whole again.
  s.add("ve 2 " + std::string(60, '1'), lines);
  s.add(std::string(60, '2'), lines);
  s.add(std::string(60, '3') + "\nup 2\n", lines);
  EXPECT_EQ(lines, std::vector<std::string>{"up 2"});
  EXPECT_EQ(s.overlong(), 1);
  EXPECT_EQ(s.pending(), 0u);
}

TEST(TouchFeed, FileGivesOnlyWhatWasAppended) {
  TempDir dir;
  const auto path = dir.path() / "feed.txt";
  platform::TouchFeedFile feed(path);
  EXPECT_TRUE(feed.readNewLines().empty());  // no file yet
  {
    std::ofstream out(path);
    out << "down 3 1 2\nup";
  }
  EXPECT_EQ(feed.readNewLines(), std::vector<std::string>{"down 3 1 2"});
  {
    std::ofstream out(path, std::ios::app);
    out << " 3\n";
  }
  EXPECT_EQ(feed.readNewLines(), std::vector<std::string>{"up 3"});
  EXPECT_TRUE(feed.readNewLines().empty());
}
