#pragma once
// A small stage for narration tests: a world without a window, a Narration listening to it,
// swimlets placed by hand, and lines chosen by the test.
#include <memory>
#include <string>

#include "game/narration/narration.h"
#include "game/sim/world.h"

namespace game::narrationtest {

// A living swimlet of eight grey plain cells at (x, y), with a voice and an optional name.
inline SwimletPtr swimletAt(double x, double y, const std::string& voice = "deadpan", const std::string& name = "") {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  Cell c;
  c.cellColor = {128, 128, 128, 255};
  c.size = c.maxSize = 10;
  for (int slot : kRingedSlots) s->putCell(slot, c);
  s->positionCells();
  s->voice = voice;
  s->name = name;
  s->ownName = "Own" + std::to_string(static_cast<int>(x));
  s->familyName = "Slate Drifter";
  s->lineage = 1;
  s->generation = 2;
  return s;
}

struct Stage {
  World world;
  Narration narration;
  explicit Stage(const std::string& lines = "") {
    narration.listen(world.pond, world.predators, world.islands, world.swarmEvents);
    narration.seed(1, 2);
    if (!lines.empty()) chatter().useLines(parseChatter(lines).lines);
    chatter().reset();
  }
  Chatter& chatter() { return narration.chatter(); }
  SwimletPtr add(SwimletPtr s) {
    world.pond.rozirozu[static_cast<std::size_t>(world.pond.numRozirozu++)] = s;
    return s;
  }
  PredatorPtr predatorAt(double x, double y, int colour = 0) {
    auto p = std::make_shared<Predator>();
    p->x = x;
    p->y = y;
    p->SetColor(colour);
    world.predators.adoptPredator(p);
    return p;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) chatter().step();
  }
  // Steps until a line is spoken, at most n ticks; true when one was.
  bool stepUntilSpoken(int n) {
    for (int i = 0; i < n; ++i) {
      step();
      if (chatter().lastAt() == chatter().clock()) return true;
    }
    return false;
  }
  // Steps to the tick before the next ordinary turn, reports an ordinary moment with
  // noteIt, and takes that turn; true when a line was spoken.
  template <class Note>
  bool sayAtNextTurn(Note&& noteIt) {
    while (chatter().clock() < chatter().nextAt() - 1) step();
    noteIt();
    return stepUntilSpoken(1);
  }
  bool sayAtNextTurn(const std::string& trigger, const SwimletPtr& s, const ChatterVars& vars = {}) {
    return sayAtNextTurn([&] { chatter().noteSwimlet(trigger, s, vars); });
  }
  // The text of the newest bubble, or empty.
  std::string lastLine() { return chatter().bubbles().empty() ? "" : chatter().bubbles().back().text; }
};

}  // namespace game::narrationtest
