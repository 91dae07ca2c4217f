#pragma once
// The command-line switches: the five that shape a run, the four of a run without a window
// (-headless and its -seed, -load, -save, which carry a value), and -h and -version that only
// print.
#include <optional>
#include <string>
#include <vector>

namespace game {

struct Switches {
  bool debug = false;
  bool autoMode = false;       // -auto
  bool youtubeLogin = false;   // -youtube-login
  bool stream = false;
  bool goLive = false;         // -go-live
  // The switches that carry a value, as given (headless.h reads and checks them): each is
  // written -name VALUE or -name=VALUE; empty when the value is missing, unset when not given.
  std::optional<std::string> headless;  // -headless STEPS
  std::optional<std::string> seed;      // -seed N
  std::optional<std::string> load;      // -load FILE
  std::optional<std::string> save;      // -save FILE
};

struct ParsedCommandLine {
  Switches switches;
  bool showHelp = false;
  bool showVersion = false;  // -version: print "Rozirozu <version>" and exit
  std::string error;  // set when the arguments are not understood
};

// Parses switches written -name, --name, -name=true or -name=false (a switch with a value:
// -name VALUE or -name=VALUE); parsing stops at the first argument that is not a switch or
// after "--".
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
// The help listing: every switch (with the name of its value, if it takes one) and its help
// text, in name order.
std::string usageText(const std::string& program);
// The one line -version prints.
std::string versionText(const std::string& version);

}  // namespace game
