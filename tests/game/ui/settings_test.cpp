#include <gtest/gtest.h>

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
