/*
 * Feeds argument lists to parseCommandLine and checks what comes back: an error text, the requests
 * for help or version, and the switch values. Arguments are read from left to right, so order
 * decides the result: an unknown switch, a version request or the first argument that is not a
 * switch ends the reading. The help and version texts are checked as plain strings, with no game
 * started.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/shell/command_line.h"

TEST(CommandLine, ParsesTheFiveSwitchesInTheirForms) {
  // One or two dashes mean the same, and a bare switch means true.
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
    const char* what;
    std::vector<std::string> args;
    bool version;
    bool error;
  };
  const Case cases[] = {
      {"one dash", {"-version"}, true, false},
      {"two dashes", {"--version"}, true, false},
      {"with a true value", {"-version=true"}, true, false},
      {"answered before a later unknown switch is read", {"-debug", "-version", "-nope"}, true, false},
      {"after an unknown switch", {"-nope", "-version"}, false, true},
      {"switched off", {"-version=false"}, false, false},
      {"bad value", {"-version=maybe"}, false, true},
      {"after the switches end", {"file", "-version"}, false, false},
  };
  for (const Case& c : cases) {
    const auto p = game::parseCommandLine(c.args);
    EXPECT_EQ(p.showVersion, c.version) << c.what;
    EXPECT_EQ(!p.error.empty(), c.error) << c.what;
    EXPECT_FALSE(p.showHelp) << c.what;
  }
  EXPECT_EQ(game::versionText("0.2.0"), "Rozirozu 0.2.0\n");
}

TEST(CommandLine, HelpListsEverySwitchWithItsText) {
  const std::string u = game::usageText("rozirozu");
  // The switches that take a value are looked for as whole lines, with indent, placeholder and
  // line break; the other strings may stand anywhere in the text.
  for (const char* s : {"-debug", "-auto", "-youtube-login", "-stream", "-go-live", "-h", "-version", "  -headless STEPS\n",
                        "  -seed N\n", "  -load FILE\n", "  -save FILE\n",
                        "Enable debug logging", "Print the version and exit",
                        "With -stream: go live as soon as the game starts, without Cmd/Ctrl+Y (for unattended restarts)"})
    EXPECT_NE(u.find(s), std::string::npos) << s;
}

TEST(CommandLine, SwitchesWithAValueTakeTheNextArgumentOrTheRestAfterTheSign) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // nullopt means the switch was not given, an empty string that it came last with no value
    // after it. Values stay text here, so 600 is compared as a string.
    std::optional<std::string> headless, load;
    bool autoMode;
  };
  // The next argument is taken as the value unread: in -load -auto it leaves autoMode false, while
  // in -load -- -auto the -- is used up and -auto still counts.
  const Case cases[] = {
      {"after a space", {"-headless", "600", "-auto"}, "600", std::nullopt, true},
      {"after =", {"-headless=600", "-load=a b.json"}, "600", "a b.json", false},
      {"a value that looks like a switch is still the value", {"-load", "-auto"}, std::nullopt, "-auto", false},
      {"so is --", {"-load", "--", "-auto"}, std::nullopt, "--", true},
      {"missing at the end: empty", {"-auto", "-headless"}, "", std::nullopt, true},
      {"given twice: the last one", {"-headless", "1", "-headless", "2"}, "2", std::nullopt, false},
      {"not given", {"-auto"}, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    const auto p = game::parseCommandLine(c.args);
    // Holds for the missing value too, which is not a parse error.
    EXPECT_TRUE(p.error.empty()) << c.what << ": " << p.error;
    EXPECT_EQ(p.switches.headless, c.headless) << c.what;
    EXPECT_EQ(p.switches.load, c.load) << c.what;
    EXPECT_EQ(p.switches.autoMode, c.autoMode) << c.what;
  }
}
