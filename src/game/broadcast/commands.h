#pragma once
// The viewer commands ("!food C4", "!swimlet", "!predator", "!name Pip", "!family Reeds",
// "!swarm", "!mud B2"), run on the game loop against the pond. The live chat runs them under
// the viewer's display name, the console under "@you". What the pond refuses (full world, 8
// predators, 12 islands, 40 food patches, a blocked name) is announced and counts as run;
// malformed commands (a bad cell, an empty name) do not.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/clock.h"
#include "base/random.h"
#include "game/ui/command_words.h"
#include "game/narration/narration.h"
#include "game/sim/world.h"

namespace game {

// Longest names: a viewer's display name, a swimlet's name, a family's name.
inline constexpr std::size_t kMaxViewerNameChars = 24;
inline constexpr std::size_t kMaxSwimletNameChars = 16;
inline constexpr std::size_t kMaxFamilyNameChars = 18;
// How long one viewer waits before running the same command again.
inline constexpr base::Duration kCommandCooldown = std::chrono::seconds(10);

// A message split into its command word (without "!", lower case) and its argument (the other
// words joined by single spaces). Nothing when the first word does not start with "!".
struct CommandLine {
  std::string word;
  std::string arg;
  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};
std::optional<CommandLine> splitCommand(std::string_view text);

// The "who" of a viewer: the display name cleaned to 24 characters with "@" in front (kept when
// it has one); "A viewer" when nothing is left or the name is not allowed.
std::string viewerDisplayName(std::string_view displayName);

// What the commands reach outside the simulation. Empty hooks do nothing.
struct CommandHooks {
  std::function<void(int kind, const std::string& text)> addHighlight;  // kind 3: viewers' commands
  std::function<void(const std::string& text)> setStatus;
  // A random spot of the visible pond (the game's one randomWorldSpot); empty: drawn here.
  std::function<std::pair<int, int>()> randomWorldSpot;
};

// The pond a command acts on, and the width of the visible pond (grid cells and random spots
// lie in [0, viewWidth) x [0, worldHeight)).
struct CommandTarget {
  World& world;
  Narration& narration;
  int viewWidth = 0;
  CommandHooks hooks;
  base::Rng& rng;
};

// Runs one command word with its argument; gives whether it counts as run.
bool runCommand(CommandTarget& t, const std::string& who, const std::string& word, const std::string& arg);

// The family "!family" renames: the lineage (not 0, not named by a viewer) with the most living
// members, then the highest generation, then the smaller number; 0 when there is none.
int topUnnamedFamily(const Pond& pond);

// Per-viewer cooldowns: key "<channel ID>|<command word>". Expired entries are pruned when the
// map grows past 500.
class CommandCooldowns {
 public:
  bool coolingDown(const std::string& key, base::TimePoint now) const;
  void start(const std::string& key, base::TimePoint now);
  std::size_t size() const { return until_.size(); }

 private:
  std::map<std::string, base::TimePoint> until_;
};


}  // namespace game
