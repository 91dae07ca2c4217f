// The swarm genes pass to children: the trait from one parent with a 5% flip of the first
// parent's, the three weights from one parent or the mean, nudged one time in ten and kept in
// [0, 1]; a child starts calm.
#include <gtest/gtest.h>

#include <cmath>

#include "game/creatures/breeding.h"

namespace game {
namespace {

struct Parents {
  Swimlet a, b;
  Parents(bool traitA, bool traitB, base::Rng& rng) {
    a.createRandomSwimlet(100, 100, 0, rng);
    b.createRandomSwimlet(110, 100, 0, rng);
    a.hasBoiding = traitA;
    b.hasBoiding = traitB;
  }
};

TEST(SwarmInheritance, TraitFlipsRarelyAndWeightsStayInRange) {
  base::Rng rng(11);
  struct Case {
    bool a, b;
    double wantShare;  // children with the trait
  };
  for (const Case c : {Case{true, true, 0.95}, Case{false, false, 0.05}, Case{true, false, 0.475},
                       Case{false, true, 0.525}}) {
    Parents p(c.a, c.b, rng);
    p.a.separation = 0.2;
    p.b.separation = 0.8;
    p.a.cohesion = p.b.cohesion = 1.0;
    p.a.alignment = p.b.alignment = 0.0;
    const int n = 20000;
    int withTrait = 0, nudged = 0;
    for (int i = 0; i < n; ++i) {
      Swimlet child;
      child.boidActive = true;
      child.boidTimer = 9;
      ASSERT_TRUE(crossSwimlet(child, p.a, p.b, rng));
      withTrait += child.hasBoiding;
      const double s = child.separation;
      if (std::abs(s - 0.2) > 1e-12 && std::abs(s - 0.8) > 1e-12 && std::abs(s - 0.5) > 1e-12) ++nudged;
      ASSERT_GE(child.separation, 0);
      ASSERT_LE(child.cohesion, 1);
      ASSERT_GE(child.alignment, 0);
      ASSERT_FALSE(child.boidActive);
      ASSERT_EQ(child.boidTimer, 0);
    }
    EXPECT_NEAR(static_cast<double>(withTrait) / n, c.wantShare, 0.012) << c.a << c.b;
    EXPECT_NEAR(static_cast<double>(nudged) / n, 0.1, 0.012);
  }
}

}  // namespace
}  // namespace game
