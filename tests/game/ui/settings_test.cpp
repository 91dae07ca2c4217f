#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/temp_dir.h"
#include "base/log.h"
#include "game/ui/settings.h"

TEST(Settings, ReadsClampsAndKeepsTheOtherValue) {
  TempDir t;
  const auto p = t / "settings.json";
  EXPECT_FALSE(game::loadSettingsFrom(p).textSize.has_value());

  ASSERT_TRUE(game::saveSettingsTo(p, std::nullopt, true).ok());
  ASSERT_TRUE(game::saveSettingsTo(p, 3, std::nullopt).ok());
  auto s = game::loadSettingsFrom(p);
  EXPECT_EQ(s.textSize, 3);
  EXPECT_EQ(s.seenHowTo, true);
  EXPECT_EQ(readFile(p), "{\n  \"text_size\": 3,\n  \"seen_how_to\": true\n}\n");

  ASSERT_TRUE(game::saveSettingsTo(p, 0, false).ok());  // 0 and false are written, not left out
  EXPECT_EQ(readFile(p), "{\n  \"text_size\": 0,\n  \"seen_how_to\": false\n}\n");
}

TEST(Settings, MalformedFileIsLoggedAndReplacedByTheNextSave) {
  TempDir t;
  const auto p = t / "settings.json";
  std::vector<std::string> logged;
  base::setLogSink([&](std::string_view l) { logged.emplace_back(l); });
  writeFile(p, "not json at all");
  auto s = game::loadSettingsFrom(p);
  EXPECT_FALSE(s.textSize || s.seenHowTo);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Settings: " + p.string() + ": "), std::string::npos);
  EXPECT_NE(logged[0].find("(using defaults)"), std::string::npos);

  writeFile(p, R"({"seen_how_to": true, "text_size": "big"})");
  s = game::loadSettingsFrom(p);
  EXPECT_EQ(s.seenHowTo, true);  // what came before the fault is kept
  EXPECT_FALSE(s.textSize.has_value());
  base::setLogSink({});

  ASSERT_TRUE(game::saveSettingsTo(p, 2, std::nullopt).ok());
  EXPECT_EQ(game::loadSettingsFrom(p).textSize, 2);
}

// One row per file text: what is read (each key on its own: a bad one is left at its default,
// the other kept, wherever it stands), how many faults are logged, and that what is read
// writes back and reads again the same.
TEST(Settings, ReadsEveryTextSafely) {
  using game::Settings;
  struct Case {
    const char* text;
    Settings want;
    std::size_t logged;
  } cases[] = {
      {R"({"text_size": 3})", {3, std::nullopt}, 0},
      {R"({"text_size": 9})", {5, std::nullopt}, 0},  // clamped into the table
      {R"({"text_size": -2})", {0, std::nullopt}, 0},
      {R"({"text_size": 9223372036854775807})", {5, std::nullopt}, 0},
      {R"({"text_size": -9223372036854775808})", {0, std::nullopt}, 0},  // the smallest integer
      {R"({"text_size": 18446744073709551615})", {5, std::nullopt}, 0},
      {R"({"text_size": null, "seen_how_to": false})", {std::nullopt, false}, 0},
      {R"({"other": [1, 2], "text_size": 1})", {1, std::nullopt}, 0},
      {R"({"text_size": 2.5})", {}, 1},                // not an integer
      {R"({"text_size": 1e300})", {}, 1},
      {R"({"seen_how_to": true, "text_size": "big"})", {std::nullopt, true}, 1},
      {R"({"text_size": 2, "seen_how_to": 1})", {2, std::nullopt}, 1},
      // A bad key before a good one: the good one still counts.
      {R"({"seen_how_to": "yes", "text_size": 3})", {3, std::nullopt}, 1},
      {R"({"text_size": [4], "seen_how_to": true})", {std::nullopt, true}, 1},
      {R"({"text_size": {}, "seen_how_to": 0, "other": 1})", {}, 2},
      {R"([1])", {}, 1},
      {"not json", {}, 1},
      {"", {}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> logged;
    base::setLogSink([&](std::string_view l) { logged.emplace_back(l); });
    const Settings got = game::settingsFromText(c.text, "test.json");
    base::setLogSink({});
    EXPECT_EQ(got, c.want) << c.text;
    ASSERT_EQ(logged.size(), c.logged) << c.text;
    for (const std::string& line : logged) {
      EXPECT_NE(line.find("Settings: test.json: "), std::string::npos) << line;
      EXPECT_NE(line.find("(using"), std::string::npos) << line;
    }
    const std::string back = base::toIndentedJson(game::toJson(got));
    EXPECT_EQ(game::settingsFromText(back, "back.json"), got) << c.text << " -> " << back;
  }
}

TEST(Settings, ABadKeyNeverCostsTheOtherOneItsPlaceInTheFile) {
  TempDir t;
  const auto p = t / "settings.json";
  writeFile(p, R"({"seen_how_to": "yes", "text_size": 3})");
  base::setLogSink([](std::string_view) {});
  EXPECT_EQ(game::loadSettingsFrom(p).textSize, 3);
  // The next save (the how-to page seen) keeps the text size the file holds.
  ASSERT_TRUE(game::saveSettingsTo(p, std::nullopt, true).ok());
  base::setLogSink({});
  EXPECT_EQ(readFile(p), "{\n  \"text_size\": 3,\n  \"seen_how_to\": true\n}\n");
}
