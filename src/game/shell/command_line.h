#pragma once
// The five command-line switches.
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
  std::string error;  // set when the arguments are not understood
};

// Parses switches written -name, --name, -name=true or -name=false; parsing stops at the first
// argument that is not a switch or after "--".
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
// The help listing: every switch with its help text.
std::string usageText(const std::string& program);

}  // namespace game
