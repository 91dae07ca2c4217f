/*
 * Turns a line of chat or console text into a change in the pond. splitCommand separates the
 * command word from its argument, and runCommand hands both to the handler for that word. A
 * handler checks the argument, acts on the world, then reports through the highlight hook and the
 * narration's chatter. A handler's true also covers refusals that were announced, while false
 * means nothing was changed or shown. Cooldowns are kept apart: runCommand never consults
 * CommandCooldowns, so its caller has to check and start them.
 */
#include "game/broadcast/commands.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"
#include "game/algae/algae.h"
#include "game/algae/algae_draw.h"
#include "game/creatures/breeding.h"
#include "game/islands/islands.h"
#include "game/narration/names.h"
#include "game/swarm/swarm.h"

namespace game {

namespace {

constexpr double kCommandChatterRadius = 220;
constexpr std::size_t kCooldownPruneAbove = 500;

std::string upper(std::string s) {
  // toupper is undefined for negative values, which the bytes of non-ASCII text can be where char
  // is signed, hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isConsole(const std::string& who) { return who == kConsoleWho; }

// An empty std::function throws when called, so the handlers announce through here rather than
// calling the hook directly.
void highlight(CommandTarget& t, const std::string& text) {
  if (t.hooks.addHighlight) t.hooks.addHighlight(kHighlightCommands, text);
}

// A point for "food", "swimlet" and "mud": the named cell's, or a random spot of the visible
// pond without a cell; nothing for a bad cell. `where` gets " at " + the cell in capitals.
std::optional<std::pair<int, int>> commandPoint(CommandTarget& t, const std::string& arg, std::string& where) {
  const int h = t.world.pond.worldHeight;
  if (!arg.empty()) {
    auto p = gridPoint(arg, t.viewWidth, h, t.rng);
    // Set only for a valid named cell. A random spot leaves it empty, so the announcement then
    // mentions no place.
    if (p) where = " at " + upper(arg);
    return p;
  }
  if (t.hooks.randomWorldSpot) return t.hooks.randomWorldSpot();
  // A width or height below 1 becomes 1, which keeps the range passed to random positive before
  // the view has a size.
  const int w = std::max(1, t.viewWidth < 2 ? 1 : t.viewWidth), hh = h < 2 ? 1 : h;
  return std::make_pair(t.rng.random(w), t.rng.random(hh));
}

// Returns true so that a handler can return its result directly: a blocked name counts as run. The
// blocked name itself is not logged, only who sent it, with control characters escaped. Only the
// console user gets a status message.
bool nameBlocked(CommandTarget& t, const std::string& who) {
  base::logf("Chat: %s's name wasn't allowed", base::escapeControl(who));
  if (isConsole(who) && t.hooks.setStatus) t.hooks.setStatus("That name isn't allowed");
  return true;
}

ChatterVars viewerVars(const std::string& who) {
  if (isConsole(who)) return {};
  return {{"viewer", who}};
}

bool runFood(CommandTarget& t, const std::string& who, const std::string& arg) {
  std::string where;
  auto p = commandPoint(t, arg, where);
  if (!p) return false;
  Pond& pond = t.world.pond;
  // addFood fails both for a full pond and for a point it cannot use. Counting the sprouts tells
  // the two apart, leaving out shore sprouts, which don't count towards kMaxFoodPatches.
  if (!addFood(pond, p->first, p->second)) {
    int growing = 0;
    for (const FoodSprout& s : pond.foodSprouts) growing += s.shore ? 0 : 1;
    if (growing < kMaxFoodPatches) return false;  // a point off the pond: nothing was done
    // Counted as run: the pond refused, the viewer's command was understood.
    highlight(t, fmt::sprintf("%s: too many food patches growing (%d)", who, kMaxFoodPatches));
    return true;
  }
  highlight(t, who + " dropped food" + where);
  if (isConsole(who)) t.narration.chatter().chatterNear("rescue_food", {}, p->first, p->second, kCommandChatterRadius);
  else t.narration.chatter().chatterNear("viewer_food", {{"viewer", who}}, p->first, p->second, kCommandChatterRadius);
  return true;
}

bool runSwimlet(CommandTarget& t, const std::string& who, const std::string& arg) {
  std::string where;
  auto p = commandPoint(t, arg, where);
  if (!p) return false;
  Pond& pond = t.world.pond;
  SwimletPtr s;
  // The pointer stays null when the pond is at its carrying capacity and also when addSwimletAt
  // gives nothing, so both cases end in the same announcement.
  if (livingCount(pond) < pond.carryingCapacity) s = addSwimletAt(pond, p->first, p->second);
  if (!s) {
    highlight(t, who + ": the world is full of swimlets");
    return true;
  }
  highlight(t, who + " added a swimlet" + where);
  if (isConsole(who)) t.narration.chatter().noteSwimlet("birth_first_words", s);
  else t.narration.chatter().noteSwimlet("viewer_swimlet", s, viewerVars(who));
  return true;
}

bool runPredator(CommandTarget& t, const std::string& who) {
  PredatorRoster& roster = t.world.predators;
  if (!roster.addPredator(t.world.pond, t.rng)) {
    highlight(t, fmt::sprintf("%s: predators are at the max (%d)", who, kMaxPredators));
    return true;
  }
  // Takes the last predator in the roster as the new one, which relies on addPredator appending at
  // the end.
  const PredatorPtr& added = roster.predators().back();
  highlight(t, who + " added " + added->displayName());
  t.narration.chatter().chatterPredatorArrives(added, who);
  return true;
}

bool runName(CommandTarget& t, const std::string& who, const std::string& arg) {
  // Cleaned and shortened first, so that nameAllowed judges exactly the text that will be stored
  // and shown.
  const std::string name = base::cleanText(arg, kMaxSwimletNameChars);
  if (name.empty()) return false;
  if (!nameAllowed(name)) return nameBlocked(t, who);
  Pond& pond = t.world.pond;
  std::vector<SwimletPtr> unnamed;
  // Only the first numRozirozu slots are in use, and even those may hold a null pointer or a dead
  // swimlet.
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (s && s->isAlive && s->name.empty()) unnamed.push_back(s);
  }
  // With no unnamed swimlet alive the command does not count as run. This also keeps the random
  // pick below from getting a range of 0.
  if (unnamed.empty()) return false;
  SwimletPtr s = unnamed[static_cast<std::size_t>(t.rng.random(static_cast<int>(unnamed.size())))];
  s->name = name;
  highlight(t, who + " named a swimlet " + name);
  t.narration.chatter().noteSwimlet("named", s, viewerVars(who));
  return true;
}

bool runFamily(CommandTarget& t, const std::string& who, const std::string& arg) {
  const std::string name = base::cleanText(arg, kMaxFamilyNameChars);
  if (name.empty()) return false;
  if (!nameAllowed(name)) return nameBlocked(t, who);
  Pond& pond = t.world.pond;
  const int lineage = topUnnamedFamily(pond);
  if (lineage == 0) {
    highlight(t, who + ": every family already has a viewer's name");
    return true;
  }
  std::string previous;
  SwimletPtr last;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive || s->lineage != lineage) continue;
    // The old label has to be read before familyName is overwritten, since the announcement quotes
    // it.
    previous = familyLabel(*s);
    s->familyName = name;
    // Takes the family out of topUnnamedFamily's choice, so the next "!family" goes to another
    // one.
    s->familyByViewer = true;
    last = s;
  }
  highlight(t, fmt::sprintf("%s named the %s family '%s'", who, previous, name));
  if (last) t.narration.chatter().noteSwimlet("family_renamed", last, viewerVars(who));
  return true;
}

bool runSwarm(CommandTarget& t, const std::string& who) {
  const int started = triggerSwarm(t.world.pond, t.world.predators, t.rng);
  if (started > 0) highlight(t, fmt::sprintf("%s started a swarm (%d swimlets)", who, started));
  else highlight(t, who + ": " + swarmResult(t.world.pond, 0));
  return true;
}

// Adapts this command's target to the hooks chatMud expects, turning whole-number points into
// doubles. The lambdas hold t by reference, so they must not be kept beyond this call.
bool runMud(CommandTarget& t, const std::string& who, const std::string& arg) {
  MudCommandHooks hooks;
  hooks.gridPoint = [&t](const std::string& ref) -> std::optional<std::pair<double, double>> {
    auto p = gridPoint(ref, t.viewWidth, t.world.pond.worldHeight, t.rng);
    if (!p) return std::nullopt;
    return std::make_pair(static_cast<double>(p->first), static_cast<double>(p->second));
  };
  hooks.randomWorldSpot = [&t] {
    std::string where;
    // An empty argument takes commandPoint's random branch, which always gives a point, so p can
    // be dereferenced unchecked.
    auto p = commandPoint(t, {}, where);
    return std::make_pair(static_cast<double>(p->first), static_cast<double>(p->second));
  };
  hooks.addHighlight = [&t](int kind, const std::string& text) {
    if (t.hooks.addHighlight) t.hooks.addHighlight(kind, text);
  };
  hooks.chatterNear = [&t](const std::string& trigger, const std::vector<std::pair<std::string, std::string>>& vars,
                           double x, double y, double radius) { t.narration.chatter().chatterNear(trigger, vars, x, y, radius); };
  return chatMud(t.world.islands, t.world.pond, t.world.predators.predators(), who, arg, hooks, t.rng);
}

}  // namespace

std::optional<CommandLine> splitCommand(std::string_view text) {
  // Words are split at any white space cleanText counts (a full-width or no-break space too,
  // as phone and Japanese keyboards type them).
  std::vector<std::string_view> words;
  // b is where the current word starts and i is the scan position. In "!food  C4" the first space
  // ends "!food" and the second finds i equal to b, so no empty word is stored. The result is word
  // "food" and argument "C4".
  std::size_t i = 0, b = 0;
  while (i < text.size()) {
    std::size_t len = 1;
    const int cp = base::decodeUtf8(text, i, len);
    if (base::isSpaceChar(cp)) {
      if (i > b) words.push_back(text.substr(b, i - b));
      // Skips the whole encoded character, as a space may take several bytes.
      b = i + len;
    }
    i += len;
  }
  if (i > b) words.push_back(text.substr(b, i - b));
  // Stored words are never empty, so front() is valid. A lone "!" passes and gives an empty word,
  // which runCommand rejects.
  if (words.empty() || words[0].front() != '!') return std::nullopt;
  CommandLine out;
  for (char c : words[0].substr(1)) out.word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t w = 1; w < words.size(); ++w) {
    if (w > 1) out.arg += ' ';
    out.arg += words[w];
  }
  return out;
}

std::string viewerDisplayName(std::string_view displayName) {
  std::string name = base::cleanText(displayName, kMaxViewerNameChars);
  // The limit applies before the "@" is added, so the result can be one character longer than
  // kMaxViewerNameChars.
  if (name.empty() || !nameAllowed(name)) return "A viewer";
  if (name.front() == '@') return name;
  return "@" + name;
}

bool runCommand(CommandTarget& t, const std::string& who, const std::string& word, const std::string& arg) {
  if (word == "food") return runFood(t, who, arg);
  if (word == "swimlet") return runSwimlet(t, who, arg);
  if (word == "predator") return runPredator(t, who);
  if (word == "name") return runName(t, who, arg);
  if (word == "family") return runFamily(t, who, arg);
  if (word == "swarm") return runSwarm(t, who);
  if (word == "mud") return runMud(t, who, arg);
  return false;
}

int topUnnamedFamily(const Pond& pond) {
  struct Tally {
    int members = 0, generation = 0;
  };
  std::map<int, Tally> families;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive || s->lineage == 0 || s->familyByViewer) continue;
    Tally& f = families[s->lineage];
    ++f.members;
    f.generation = std::max(f.generation, s->generation);
  }
  int best = 0;
  Tally top;
  for (const auto& [lineage, f] : families) {  // ascending lineage: ties keep the smaller
    // Lineage 0 was filtered out above, so best == 0 can mean "none yet". With lineage 3 at 5
    // members and generation 2, and lineage 7 at 5 members and generation 4, 7 wins. A lineage 9
    // equal to 7 would not replace it.
    if (best == 0 || f.members > top.members || (f.members == top.members && f.generation > top.generation)) {
      best = lineage;
      top = f;
    }
  }
  return best;
}

bool CommandCooldowns::coolingDown(const std::string& key, base::TimePoint now) const {
  auto it = until_.find(key);
  // The end time itself is already free: a command started at 100 s is blocked until just before
  // 110 s.
  return it != until_.end() && now < it->second;
}

void CommandCooldowns::start(const std::string& key, base::TimePoint now) {
  // Drops only entries coolingDown would already report as free, so pruning never shortens a wait.
  // The map can stay above the threshold while enough entries are still running.
  if (until_.size() > kCooldownPruneAbove) std::erase_if(until_, [now](const auto& e) { return e.second <= now; });
  until_[key] = now + kCommandCooldown;
}

}  // namespace game
