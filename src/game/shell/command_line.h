#pragma once
// The command-line switches: the five that shape a run, and -h and -version that only print.
#include <string>
#include <vector>

namespace game {

struct Switches {
  bool debug = false;
  bool autoMode = false;       // -auto
  bool youtubeLogin = false;   // -youtube-login
  bool stream = false;
  bool goLive = false;         // -go-live
};

struct ParsedCommandLine {
  Switches switches;
  bool showHelp = false;
  bool showVersion = false;  // -version: print "Rozirozu <version>" and exit
  std::string error;  // set when the arguments are not understood
};

// Parses switches written -name, --name, -name=true or -name=false; parsing stops at the first
// argument that is not a switch or after "--".
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
// The help listing: every switch with its help text, in name order.
std::string usageText(const std::string& program);
// The one line -version prints.
std::string versionText(const std::string& version);

}  // namespace game
