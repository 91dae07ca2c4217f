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

TEST(CommandLine, VersionAnswersAtOnceInEveryForm) {
  struct Case {
    std::vector<std::string> args;
    bool version;
    bool error;
  };
  const Case cases[] = {
      {{"-version"}, true, false},
      {{"--version"}, true, false},
      {{"-version=true"}, true, false},
      {{"-debug", "-version", "-nope"}, true, false},  // answered before the unknown switch is read
      {{"-nope", "-version"}, false, true},
      {{"-version=false"}, false, false},
      {{"-version=maybe"}, false, true},
      {{"file", "-version"}, false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto p = game::parseCommandLine(cases[i].args);
    EXPECT_EQ(p.showVersion, cases[i].version) << "case " << i;
    EXPECT_EQ(!p.error.empty(), cases[i].error) << "case " << i;
    EXPECT_FALSE(p.showHelp) << "case " << i;
  }
  EXPECT_EQ(game::versionText("0.2.0"), "Rozirozu 0.2.0\n");
}

TEST(CommandLine, HelpListsEverySwitchWithItsText) {
  const std::string u = game::usageText("rozirozu");
  for (const char* s : {"-debug", "-auto", "-youtube-login", "-stream", "-go-live", "-h", "-version",
                        "Enable debug logging", "Print the version and exit",
                        "With -stream: go live as soon as the game starts, without Cmd/Ctrl+Y (for unattended restarts)"})
    EXPECT_NE(u.find(s), std::string::npos) << s;
}
