#include <gtest/gtest.h>

#include "game/shell/command_line.h"

TEST(CommandLine, ParsesTheFiveSwitchesInTheirForms) {
  auto p = game::parseCommandLine({"-debug", "--stream", "-go-live=true", "-auto=false"});
  EXPECT_TRUE(p.error.empty());
  EXPECT_TRUE(p.switches.debug);
  EXPECT_TRUE(p.switches.stream);
  EXPECT_TRUE(p.switches.goLive);
  EXPECT_FALSE(p.switches.autoMode);
  EXPECT_FALSE(p.switches.youtubeLogin);
  EXPECT_TRUE(game::parseCommandLine({"-youtube-login"}).switches.youtubeLogin);
  EXPECT_TRUE(game::parseCommandLine({"-h"}).showHelp);
  EXPECT_TRUE(game::parseCommandLine({"--help"}).showHelp);
  EXPECT_EQ(game::parseCommandLine({"-nope"}).error, "flag provided but not defined: -nope");
  EXPECT_FALSE(game::parseCommandLine({"-debug=maybe"}).error.empty());
  // Parsing stops at the first argument that is not a switch.
  EXPECT_FALSE(game::parseCommandLine({"file", "-debug"}).switches.debug);
}

TEST(CommandLine, HelpListsEverySwitchWithItsText) {
  const std::string u = game::usageText("rozirozu");
  for (const char* s : {"-debug", "-auto", "-youtube-login", "-stream", "-go-live", "Enable debug logging",
                        "With -stream: go live as soon as the game starts, without Cmd/Ctrl+Y (for unattended restarts)"})
    EXPECT_NE(u.find(s), std::string::npos) << s;
}
