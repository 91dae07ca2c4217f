#include "game/narration/narration.h"

#include <exception>
#include <random>
#include <string>

namespace game {

base::Status Narration::seedFromSystem() {
  try {
    std::random_device rd;
    const std::uint64_t high = rd();
    seed((high << 32) ^ rd());
  } catch (const std::exception& e) {
    return base::makeError(std::string("narration: the system's random source failed: ") + e.what());
  }
  return {};
}

void Narration::seed(std::uint64_t names) { lineages_.seedNames(names); }

void Narration::listen(Pond& pond) {
  pond_ = &pond;
  pond.hooks.startLineage = [this](const SwimletPtr& s) {
    if (s) lineages_.startLineage(*pond_, *s);
  };
  pond.hooks.inheritLineage = [this](const SwimletPtr& child, const SwimletPtr& first, const SwimletPtr& second) {
    if (child && first && second) lineages_.inheritLineage(*child, *first, *second);
  };
}

void Narration::startRun() {
  if (pond_) lineages_.startRun(*pond_);
}

void Narration::adoptLoadedWorld() {
  if (pond_) lineages_.adoptLoadedWorld(*pond_);
}

}  // namespace game
