#pragma once
// What a highlight is about: the kind picks its colour and which highlights the viewers see
// first. Any subsystem that raises highlights names its kind with these.

namespace game {

enum HighlightKind : int {
  kHighlightPredators = 0,  // frenzies, a predator eating another
  kHighlightWorld = 1,      // a new run, population peaks, alarms, recovery, rescues, keep-alive
  kHighlightFamilies = 2,   // families and generations
  kHighlightCommands = 3,   // viewers' and the local player's commands
};

}  // namespace game
