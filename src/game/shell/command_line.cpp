#include "game/shell/command_line.h"

#include <array>

namespace game {
namespace {

struct SwitchInfo {
  const char* name;
  bool Switches::*field;
  const char* help;
};

// Listed in name order, as the help shows them.
const std::array<SwitchInfo, 5> kSwitches{{
    {"auto", &Switches::autoMode,
     "Run unattended: the predator starts in auto mode, and nature adds swimlets or food when an alarm goes "
     "unanswered for 60s"},
    {"debug", &Switches::debug, "Enable debug logging"},
    {"go-live", &Switches::goLive,
     "With -stream: go live as soon as the game starts, without Cmd/Ctrl+Y (for unattended restarts)"},
    {"stream", &Switches::stream,
     "Enable streaming to YouTube; go live with Cmd/Ctrl+Y (needs ffmpeg and YOUTUBE_STREAM_KEY or STREAM_URL)"},
    {"youtube-login", &Switches::youtubeLogin,
     "Sign in to YouTube so the game can post to your stream's chat, then exit (needs YOUTUBE_CLIENT_ID and "
     "YOUTUBE_CLIENT_SECRET)"},
}};

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine out;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-') break;
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::string value;
    bool hasValue = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    if (name == "h" || name == "help") {
      out.showHelp = true;
      return out;
    }
    const SwitchInfo* info = nullptr;
    for (const auto& s : kSwitches)
      if (name == s.name) info = &s;
    if (!info) {
      out.error = "flag provided but not defined: -" + name;
      return out;
    }
    bool on = true;
    if (hasValue) {
      if (value == "true" || value == "1" || value == "t" || value == "T" || value == "TRUE" || value == "True") on = true;
      else if (value == "false" || value == "0" || value == "f" || value == "F" || value == "FALSE" || value == "False") on = false;
      else {
        out.error = "invalid boolean value \"" + value + "\" for -" + name;
        return out;
      }
    }
    out.switches.*(info->field) = on;
  }
  return out;
}

std::string usageText(const std::string& program) {
  std::string text = "Usage of " + program + ":\n";
  for (const auto& s : kSwitches) {
    text += "  -";
    text += s.name;
    text += "\n    \t";
    text += s.help;
    text += "\n";
  }
  return text;
}

}  // namespace game
