#pragma once
// A swimlet's body design as text: two swimlets with the same key have the same cells (slot,
// type, size they grow to, colour), whatever their names, ages or positions.
#include <string>

#include "game/creatures/swimlet.h"

namespace game {

// For each occupied slot in slot order "<slot>:<type>:<max size, 2 decimals>:<rrggbb>;".
std::string bodyKey(const Swimlet& s);

}  // namespace game
