#include <gtest/gtest.h>

#include "base/random.h"
#include "game/world/draws.h"

namespace game {
namespace {

// The simulation's inline draws must give exactly the generator's own numbers, or seeded runs
// would depend on which loop drew them.
TEST(Draws, InlineDrawsMatchTheGenerator) {
  base::Rng a(77), b(77);
  for (int i = 0; i < 20000; ++i) {
    switch (i % 5) {
      case 0: ASSERT_EQ(a.nextInline(), b.next()); break;
      case 1: ASSERT_EQ(drawU(a), b.U()); break;
      case 2: ASSERT_EQ(drawBelow<3>(a), b.random(3)); break;
      case 3: ASSERT_EQ(drawBelow<5>(a), b.random(5)); break;
      default: ASSERT_EQ(drawBelow<7>(a), b.random(7)); break;
    }
  }
}

}  // namespace
}  // namespace game
