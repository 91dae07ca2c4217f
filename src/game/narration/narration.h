#pragma once
// The narration of a pond, as one object: families and names (lineages.h). The game holds one
// Narration, connects it to the simulation's hooks once (listen) and forwards its own
// per-run calls to it.
#include <cstdint>

#include "base/result.h"
#include "game/narration/lineages.h"
#include "game/world/pond.h"

namespace game {

class Narration {
 public:
  Narration() = default;
  Narration(const Narration&) = delete;
  Narration& operator=(const Narration&) = delete;

  // Seeds the names generator from the system's random source (each program start names
  // differently), or with a given value (tests).
  base::Status seedFromSystem();
  void seed(std::uint64_t names);

  // Connects the pond's family hooks: founders get a lineage and names, children join their
  // first parent's family. The pond must outlive this object's use of it.
  void listen(Pond& pond);

  // A run begins (after its first creatures are placed).
  void startRun();
  // A world was loaded into the pond: lineage numbers raised past it, missing names and
  // voices given.
  void adoptLoadedWorld();

  Lineages& lineages() { return lineages_; }
  const Lineages& lineages() const { return lineages_; }

 private:
  Pond* pond_ = nullptr;
  Lineages lineages_;
};

}  // namespace game
