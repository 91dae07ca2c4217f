#include "game/shell/command_line.h"

#include <array>
#include <optional>

namespace game {
namespace {

struct SwitchInfo {
  const char* name;
  bool Switches::*field;  // null for the switches that only print something or carry a value
  const char* help;
  std::optional<std::string> Switches::*value = nullptr;  // the switches that carry a value
  const char* valueName = nullptr;                       // its name in the help
};

// Listed in name order, as the help shows them.
const std::array<SwitchInfo, 11> kSwitches{{
    {"auto", &Switches::autoMode,
     "Run unattended: the predator starts in auto mode, and nature adds swimlets or food when an alarm goes "
     "unanswered for 60s"},
    {"debug", &Switches::debug, "Enable debug logging"},
    {"go-live", &Switches::goLive,
     "With -stream: go live as soon as the game starts, without Cmd/Ctrl+Y (for unattended restarts)"},
    {"h", nullptr, "Print the list of switches and exit (also -help)"},
    {"headless", nullptr,
     "Run the pond for STEPS simulation steps without a window, as fast as the machine allows: a CSV line every "
     "600 steps, then the run statistics line",
     &Switches::headless, "STEPS"},
    {"load", nullptr, "With -headless: start from the saved world in FILE, checked as Ctrl+L checks save.json",
     &Switches::load, "FILE"},
    {"save", nullptr, "With -headless: write the world at the end to FILE (the previous one is kept as FILE.bak)",
     &Switches::save, "FILE"},
    {"seed", nullptr,
     "With -headless: seed the run's random generators with N, so that the same seed and start print the same "
     "output (without it a seed is drawn and printed)",
     &Switches::seed, "N"},
    {"stream", &Switches::stream,
     "Enable streaming to YouTube; go live with Cmd/Ctrl+Y (needs ffmpeg and YOUTUBE_STREAM_KEY or STREAM_URL)"},
    {"version", nullptr, "Print the version and exit"},
    {"youtube-login", &Switches::youtubeLogin,
     "Sign in to YouTube so the game can post to your stream's chat, then exit (needs YOUTUBE_CLIENT_ID and "
     "YOUTUBE_CLIENT_SECRET)"},
}};

// The accepted spellings of a boolean value; nullopt for anything else.
std::optional<bool> parseBool(const std::string& v) {
  for (const char* t : {"true", "1", "t", "T", "TRUE", "True"})
    if (v == t) return true;
  for (const char* f : {"false", "0", "f", "F", "FALSE", "False"})
    if (v == f) return false;
  return std::nullopt;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
    if (info->value) {
      // The value is the rest after "=", else the next argument whatever it looks like; a
      // missing one is left empty for the reader of the value to name.
      if (!hasValue && i + 1 < args.size()) value = args[++i];
      out.switches.*(info->value) = value;
      continue;
    }
    bool on = true;
    if (hasValue) {
      const std::optional<bool> v = parseBool(value);
      if (!v) {
        out.error = "invalid boolean value \"" + value + "\" for -" + name;
        return out;
      }
      on = *v;
    }
    if (!info->field) {
      // Only -version gets here without a field (-h was taken above). It answers at once,
      // like -h; -version=false asks for nothing.
      if (on) {
        out.showVersion = true;
        return out;
      }
      continue;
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
    if (s.valueName) {
      text += " ";
      text += s.valueName;
    }
    text += "\n    \t";
    text += s.help;
    text += "\n";
  }
  return text;
}

std::string versionText(const std::string& version) { return "Rozirozu " + version + "\n"; }

}  // namespace game
