#pragma once
// Which creature the pointer is over: the side panel's hovered creature (its details, the
// tooltip), the favourite key and the designer's "open on the hovered creature" all ask this.
#include "game/creatures/swimlet.h"
#include "game/world/pond.h"

namespace game {

// The living creature whose centre (cx, cy) is nearest to (x, y) among those closer than three
// times their size (the size of their first cell that is not plain; a creature without one is
// never picked). Null when there is none. The caller decides when to ask (while paused, with the
// pointer over the pond).
SwimletPtr swimletUnderPointer(const Pond& pond, double x, double y);

}  // namespace game
