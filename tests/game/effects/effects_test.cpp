// The particle effects: pools (pre-allocation, reuse, idle limit, warnings), the slurped cell's
// and the swarm spark's motion and fading, the slurp's choice of cells, the live-list bounds,
// clearing for a new world, the HEALTH figures, and drawing offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/graphics.h"
#include "game/effects/effects.h"

namespace game {
namespace {

// Checks the particle effects from their pools to the pixels they draw. Particles are taken from a
// pool, live in the lists of Effects while they are updated, and go back to their pool when they
// finish, are trimmed or the world is cleared; the tests follow that path by counts and by pointer
// identity. Random values come from seeded generators, so the runs repeat. The fixture sends the
// log to a list for the length of a test, because several limits show themselves as warnings. The
// last two tests draw to an offscreen image and read the pixels back.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::setLogSink([this](std::string_view l) { log.emplace_back(l); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be taken away before the fixture is destroyed, or
    // a later log line would be added to a dead list. Debug mode outlives a test too and is
    // switched off for the next one.
    base::setLogSink(nullptr);
    base::setDebugMode(false);
  }
  // Counts the lines that contain the text; a line with the text twice still counts once.
  int logged(const std::string& text) const {
    int n = 0;
    for (const auto& l : log) n += l.find(text) != std::string::npos;
    return n;
  }
  std::vector<std::string> log;
};

// A creature of `cells` cells at (x, y), cell i coloured (i, 2i, 3i) and sized 4 + i % 5.
SwimletPtr bodyOf(int cells, double x = 100, double y = 100) {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  // The red value equals the cell's index, so a test can tell from a particle's colour which cell
  // it came from and what size it should have. This holds up to 85 cells, where 3i would still fit
  // a byte.
  for (int i = 0; i < cells; ++i) {
    Cell c;
    c.cellType = i == 0 ? kEye : kPlain;
    c.size = 4 + i % 5;
    c.maxSize = 10;
    c.cellColor = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i), static_cast<std::uint8_t>(3 * i), 255};
    s->putCell(10 + i, c);
  }
  s->positionCells();
  return s;
}

TEST_F(EffectsTest, PoolsArePreallocatedReusedLastFirstAndCapped) {
  Effects fx;
  EXPECT_EQ(logged("SlurpedCellPool initialized: 100 pre-allocated, 500 max"), 1);
  EXPECT_EQ(logged("BoidParticlePool initialized: 200 pre-allocated, 1000 max"), 1);
  // The figures are, in order: live slurped cells, live sparks, then idle, created and recycled
  // for the slurped-cell pool, and the same three for the spark pool. The pre-allocated particles
  // count as created.
  EXPECT_EQ(fx.figures(), (std::array<int, 8>{0, 0, 100, 100, 0, 200, 200, 0}));

  base::Rng rng(1);
  auto a = fx.boidParticlePool.Get(1, 2, rng);
  EXPECT_EQ(a->x, 1);
  EXPECT_EQ(a->y, 2);
  // The plain pointer is kept for comparison, since Put takes the ownership away from a.
  BoidParticle* raw = a.get();
  fx.boidParticlePool.Put(std::move(a));
  auto again = fx.boidParticlePool.Get(3, 4, rng);
  EXPECT_EQ(again.get(), raw);  // the last one put back comes out first
  EXPECT_EQ(again->x, 3);
  const PoolStats st = fx.boidParticlePool.Stats();
  // Two were taken and one was put back: 200 - 2 + 1 = 199. Both came from the stock, so recycled
  // is 2 and created has not moved.
  EXPECT_EQ(st.idle, 199);
  EXPECT_EQ(st.created, 200);
  EXPECT_EQ(st.recycled, 2);

  // With 1000 idle, a finished particle is not kept.
  std::vector<std::unique_ptr<BoidParticle>> taken;
  taken.push_back(std::move(again));
  // Together with the one already held this makes 1000 taken. The 199 idle ones go first and 800
  // are newly made. Putting them back fills the pool exactly to its maximum, so the next one is
  // dropped.
  for (int i = 0; i < 999; ++i) taken.push_back(fx.boidParticlePool.Get(0, 0, rng));
  for (auto& p : taken) fx.boidParticlePool.Put(std::move(p));
  EXPECT_EQ(fx.boidParticlePool.Stats().idle, 1000);
  fx.boidParticlePool.Put(std::make_unique<BoidParticle>());
  EXPECT_EQ(fx.boidParticlePool.Stats().idle, 1000);
  // A null particle is ignored and must not be counted as idle.
  fx.boidParticlePool.Put(nullptr);
  EXPECT_EQ(fx.boidParticlePool.Stats().idle, 1000);
}

TEST_F(EffectsTest, PoolsWarnWhenTheyKeepMakingParticles) {
  Effects fx;
  base::Rng rng(2);
  std::vector<std::unique_ptr<SlurpedCell>> cells;
  // The first 100 come from the stock and the other 399 are new, which makes 499 created and is
  // one short of the warning. The vector holds on to them, so none can be reused.
  for (int i = 0; i < 499; ++i) cells.push_back(fx.slurpedCellPool.Get({}, 0, 0, 10, 10, 5, rng));
  EXPECT_EQ(logged("WARNING: SlurpedCellPool"), 0);
  cells.push_back(fx.slurpedCellPool.Get({}, 0, 0, 10, 10, 5, rng));  // the 500th ever made
  EXPECT_EQ(logged("WARNING: SlurpedCellPool created 500 cells total (recycled 100)"), 1);

  std::vector<std::unique_ptr<BoidParticle>> sparks;
  // Again 200 from the stock and 800 new, so the last of these calls brings the total to 1000.
  for (int i = 0; i < 1000; ++i) sparks.push_back(fx.boidParticlePool.Get(0, 0, rng));
  EXPECT_EQ(logged("WARNING: BoidParticlePool created 1000 particles total (recycled 200)"), 1);
  EXPECT_EQ(logged("WARNING:"), 2);
}

TEST_F(EffectsTest, SlurpedCellFliesToTheMouthAndFades) {
  std::set<int> lives;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    base::Rng rng(seed);
    SlurpedCell c;
    c.Reset({1, 2, 3, 4}, 0, 0, 0, 100, 6, rng);
    const double heading = std::atan2(c.velocityY, c.velocityX);
    const double speed = std::hypot(c.velocityX, c.velocityY);
    // The target is straight along +y, a heading of pi / 2, and the start may stray from it by up
    // to 0.25 radians. The tiny extra allows for rounding in atan2.
    ASSERT_LE(std::abs(heading - std::numbers::pi / 2), 0.25 + 1e-12);
    ASSERT_GE(speed, 2);
    ASSERT_LT(speed, 5);
    ASSERT_GE(c.maxLife, 30);
    ASSERT_LE(c.maxLife, 44);
    lives.insert(c.maxLife);
  }
  // The lives 30 to 44 are 15 values, and over 200 seeds each of them has to turn up.
  EXPECT_EQ(lives.size(), 15u);

  // Close to the target it is finished at once, whatever its life.
  base::Rng rng(3);
  SlurpedCell near;
  near.Reset({}, 0, 0, 4, 0, 6, rng);
  EXPECT_FALSE(near.Update());
  EXPECT_EQ(near.lifetime, 1);

  // Far away it lives its life out, fading over the last 10 ticks.
  SlurpedCell far;
  far.Reset({200, 10, 20, 255}, 0, 0, 1e6, 0, 6, rng);
  far.maxLife = 40;
  struct Want {
    int lifetime, alpha;
  };
  // With a life of 40 the fade is 255 x remaining / 10, cut to a whole number: at 31 there are 9
  // left, so 229.5 becomes 229, and at 35 it is 127. Up to 30 the cell is fully opaque.
  for (const Want w : {Want{0, 255}, Want{30, 255}, Want{31, 229}, Want{35, 127}, Want{39, 25}}) {
    far.lifetime = w.lifetime;
    EXPECT_EQ(far.alpha(), w.alpha) << w.lifetime;
  }
  far.lifetime = 0;
  // Starts at 1 to count the final update, the one that returns false and does not enter the loop
  // body.
  int ticks = 1;
  while (far.Update()) ++ticks;
  EXPECT_EQ(ticks, 40);
  far.lifetime = 35;
  EXPECT_EQ(far.drawColor(), (platform::Color{200, 10, 20, 127}));  // full colour, premultiplied
}

TEST_F(EffectsTest, SwarmSparkFadesOverItsLife) {
  base::Rng rng(4);
  BoidParticle p;
  p.Reset(10, 20, rng);
  EXPECT_GE(p.size, 2);
  EXPECT_LT(p.size, 4);
  EXPECT_GE(p.maxLife, 15);
  EXPECT_LE(p.maxLife, 24);
  EXPECT_EQ(p.color, kBoidParticleColor);
  // The random life is replaced with a fixed one so the figures below can be worked out.
  p.maxLife = 15;
  ASSERT_TRUE(p.Update());
  EXPECT_EQ(p.alpha(), 238);  // 255 x 14 / 15
  EXPECT_EQ(p.drawColor(), (platform::Color{100, 200, 255, 238}));
  // Starts at 1 for the update already made above. Thirteen more succeed and the 15th ends the
  // spark.
  int alive = 1;
  while (p.Update()) ++alive;
  EXPECT_EQ(alive, 14);  // removed after its 15th update
  EXPECT_EQ(p.lifetime, 15);
}

TEST_F(EffectsTest, SlurpTakesFourToSevenCellsNearTheAnchor) {
  Effects fx;
  base::Rng rng(5);
  // Three cells are fewer than the smallest choice of four, so the whole body is taken.
  auto small = bodyOf(3);
  EXPECT_EQ(fx.createSlurpEffect(*small, 300, 50, rng), 3);
  ASSERT_EQ(fx.slurpedCells.size(), 3u);
  std::set<int> colours;
  const double side = small->rozirozuSize();
  for (const auto& c : fx.slurpedCells) {
    EXPECT_EQ(c->targetX, 300);
    EXPECT_EQ(c->targetY, 50);
    // Particles start where their cells are, which is within half a body side of the creature's
    // place.
    EXPECT_LE(std::abs(c->x - 100), side / 2);
    EXPECT_LE(std::abs(c->y - 100), side / 2);
    colours.insert(c->color.r);
    EXPECT_EQ(c->size, 4 + c->color.r % 5);  // each keeps its own cell's size and colour
  }
  EXPECT_EQ(colours, (std::set<int>{0, 1, 2}));

  std::set<int> counts;
  for (int i = 0; i < 40; ++i) {
    Effects many;
    const int n = many.createSlurpEffect(*bodyOf(40), 0, 0, rng);
    EXPECT_EQ(static_cast<int>(many.slurpedCells.size()), n);
    counts.insert(n);
    // The red values are unique within a body of 40, so as many different reds as particles means
    // that no cell was used twice.
    std::set<int> distinct;
    for (const auto& c : many.slurpedCells) distinct.insert(c->color.r);
    EXPECT_EQ(static_cast<int>(distinct.size()), n);  // no cell taken twice
  }
  EXPECT_EQ(counts, (std::set<int>{4, 5, 6, 7}));
}

TEST_F(EffectsTest, LiveSlurpsAreBoundedAt200) {
  Effects fx;
  base::Rng rng(6);
  auto body = bodyOf(40);
  while (fx.slurpedCells.size() < 199) fx.createSlurpEffect(*body, 0, 0, rng);
  // The last effect started from at most 198 and added at most 7, so this is between 199 and 205.
  const std::size_t before = fx.slurpedCells.size();
  EXPECT_LT(before, 200u + 7);
  if (before < 200) {
    EXPECT_GT(fx.createSlurpEffect(*body, 0, 0, rng), 0);  // the limit is tested once per effect
  }
  EXPECT_GE(fx.slurpedCells.size(), 200u);
  // The limit is looked at before an effect starts, not for each cell: 199 live cells still let in
  // a full effect of 7, which gives 206.
  EXPECT_LE(fx.slurpedCells.size(), 206u);
  base::setDebugMode(true);
  EXPECT_EQ(fx.createSlurpEffect(*body, 0, 0, rng), 0);
  EXPECT_EQ(logged("WARNING: Skipping slurp effect, too many active cells"), 1);

  // An eaten predator's particles stop at 200 as well.
  Effects pred;
  PredatorSlurpParticle part;
  part.toX = 500;
  for (int i = 0; i < 199; ++i) ASSERT_TRUE(pred.addPredatorSlurpParticle(part, rng));
  // Here the limit is tested for each particle, so the 200th is taken, the 201st is refused and
  // the list stops at exactly 200.
  EXPECT_TRUE(pred.addPredatorSlurpParticle(part, rng));
  EXPECT_FALSE(pred.addPredatorSlurpParticle(part, rng));
  EXPECT_EQ(pred.slurpedCells.size(), 200u);
  EXPECT_EQ(pred.slurpedCells[0]->color, (Rgba{210, 180, 140, 255}));
  EXPECT_EQ(pred.slurpedCells[0]->size, 8);
}

TEST_F(EffectsTest, TicksReturnFinishedParticlesAndKeepTheNewest500) {
  Effects fx;
  base::Rng rng(7);
  for (int i = 0; i < 600; ++i) {
    fx.addBoidParticle(i, 0, rng);
    fx.boidParticles.back()->maxLife = i < 50 ? 1 : 100;  // the 50 oldest die this tick
  }
  std::vector<BoidParticle*> newest;
  // Remembers which particles should be left. Of 600, the 50 oldest finish and 550 remain, then
  // the 50 oldest of those are trimmed, so the survivors are those from index 100 on, in the same
  // order.
  for (int i = 100; i < 600; ++i) newest.push_back(fx.boidParticles[i].get());
  const int idleBefore = fx.boidParticlePool.Stats().idle;
  fx.updateBoidParticles();
  ASSERT_EQ(fx.boidParticles.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(fx.boidParticles[i].get(), newest[i]);
  // The 50 finished and the 50 trimmed sparks both go back to the pool; a trimmed one that was
  // merely deleted would be missing here.
  EXPECT_EQ(fx.boidParticlePool.Stats().idle, idleBefore + 100);

  // Slurped cells: the finished ones go, the others keep their order.
  fx.slurpedCells.push_back(fx.slurpedCellPool.Get({}, 0, 0, 1000, 0, 5, rng));
  fx.slurpedCells.push_back(fx.slurpedCellPool.Get({}, 0, 0, 3, 0, 5, rng));  // at the mouth
  fx.slurpedCells.push_back(fx.slurpedCellPool.Get({}, 0, 0, 0, 1000, 5, rng));
  SlurpedCell* first = fx.slurpedCells[0].get();
  SlurpedCell* last = fx.slurpedCells[2].get();
  fx.updateSlurpedCells();
  ASSERT_EQ(fx.slurpedCells.size(), 2u);
  EXPECT_EQ(fx.slurpedCells[0].get(), first);
  EXPECT_EQ(fx.slurpedCells[1].get(), last);
  EXPECT_EQ(fx.figures()[0], 2);
  EXPECT_EQ(fx.figures()[1], 500);
  // Of 100 pre-allocated, three were taken and the finished one came back, which makes 98.
  EXPECT_EQ(fx.figures()[2], 100 - 3 + 1);
}

TEST_F(EffectsTest, ClearGivesEveryLiveParticleBackToItsPool) {
  Effects fx;
  base::Rng rng(8);
  fx.createSlurpEffect(*bodyOf(3), 0, 0, rng);
  for (int i = 0; i < 30; ++i) fx.addBoidParticle(0, 0, rng);
  // Three cells and 30 sparks are live, so 100 - 3 = 97 and 200 - 30 = 170 are idle. Nothing new
  // was made, and each one taken counts as recycled.
  EXPECT_EQ(fx.figures(), (std::array<int, 8>{3, 30, 97, 100, 3, 170, 200, 30}));
  // A resize moves them with the world, mouths included.
  const SlurpedCell before = *fx.slurpedCells[0];
  const double sparkX = fx.boidParticles[0]->x;
  fx.shift(40, -20);
  EXPECT_EQ(fx.slurpedCells[0]->x, before.x + 40);
  EXPECT_EQ(fx.slurpedCells[0]->targetY, before.targetY - 20);
  EXPECT_EQ(fx.boidParticles[0]->x, sparkX + 40);
  fx.clear();
  // Clearing refills the idle counts but leaves the recycled totals, 3 and 30, as they were, since
  // these count uses over the life of the pool.
  EXPECT_EQ(fx.figures(), (std::array<int, 8>{0, 0, 100, 100, 3, 200, 200, 30}));
  // The next effects reuse them without making new ones.
  for (int i = 0; i < 200; ++i) fx.addBoidParticle(0, 0, rng);
  EXPECT_EQ(fx.boidParticlePool.Stats().created, 200);
}

TEST_F(EffectsTest, DrawsSlurpsAndSparksOffscreen) {
  auto g = platform::Graphics::createOffscreen();
  ASSERT_TRUE(g) << g.error().message;
  auto img = (*g)->newImage(64, 64);
  ASSERT_TRUE(img);
  platform::Canvas canvas(**g, *img);
  canvas.clear({0, 0, 0, 255});

  Effects fx;
  base::Rng rng(9);
  fx.slurpedCells.push_back(fx.slurpedCellPool.Get({255, 0, 0, 255}, 16, 16, 60, 16, 10, rng));
  fx.addBoidParticle(48, 48, rng);
  // Fixed in place of a random size, so that the probe at (52, 52), about 5.7 from the centre, is
  // sure to lie outside the spark.
  fx.boidParticles.back()->size = 4;
  fx.draw(canvas);
  auto px = (*g)->readPixels(*img);
  ASSERT_TRUE(px);
  auto at = [&](int x, int y) {
    // The pixels are four bytes each, row by row, in an image 64 wide.
    const auto* p = &(*px)[(static_cast<std::size_t>(y) * 64 + x) * 4];
    return platform::Color{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(16, 16), (platform::Color{255, 0, 0, 255}));
  EXPECT_EQ(at(16, 24), (platform::Color{0, 0, 0, 255}));  // radius 5
  const platform::Color spark = at(48, 48);
  EXPECT_EQ(spark.r, 100);
  EXPECT_EQ(spark.g, 200);
  EXPECT_EQ(spark.b, 255);
  EXPECT_EQ(at(52, 52), (platform::Color{0, 0, 0, 255}));
}

TEST_F(EffectsTest, FadingParticlesKeepTheirColourOnThePond) {
  auto g = platform::Graphics::createOffscreen();
  ASSERT_TRUE(g) << g.error().message;
  auto img = (*g)->newImage(32, 16);
  ASSERT_TRUE(img);
  platform::Canvas canvas(**g, *img);
  const platform::Color pond{0, 0, 64, 255};
  canvas.clear(pond);

  Effects fx;
  base::Rng rng(2);
  fx.addBoidParticle(8, 8, rng);
  BoidParticle& spark = *fx.boidParticles.back();
  spark.size = 4;
  spark.maxLife = 20;
  spark.lifetime = 10;  // alpha 127
  fx.slurpedCells.push_back(fx.slurpedCellPool.Get({200, 10, 20, 255}, 24, 8, 1000, 8, 6, rng));
  SlurpedCell& slurp = *fx.slurpedCells.back();
  slurp.maxLife = 40;
  slurp.lifetime = 35;  // alpha 127
  fx.draw(canvas);
  auto px = (*g)->readPixels(*img);
  ASSERT_TRUE(px);

  struct Probe {
    const char* what;
    int x, y;
    platform::Color colour;  // the particle's full colour at alpha 127
  };
  // Both probes sit on a particle's centre. Alpha is 127 for each: the spark is at 10 of 20 ticks,
  // and the slurped cell has 5 of its last 10 left, both 127.5 cut down.
  const Probe probes[] = {{"spark", 8, 8, {100, 200, 255, 127}}, {"slurped cell", 24, 8, {200, 10, 20, 127}}};
  for (const Probe& p : probes) {
    const std::uint8_t* got = &(*px)[(static_cast<std::size_t>(p.y) * 32 + p.x) * 4];
    // The share of the pond that shows through, about 0.502 at alpha 127. The slurped cell's blue
    // is then 20 + 64 x 0.502, about 52, and its red stays 200; blending the colour by its alpha
    // would give a red near 100. The spark's blue passes 255 and is capped.
    const double keep = 1 - p.colour.a / 255.0;
    const std::array<int, 3> src{p.colour.r, p.colour.g, p.colour.b}, dst{pond.r, pond.g, pond.b};
    for (int k = 0; k < 3; ++k) {
      // Premultiplied, on every renderer: the full colour over the dimmed pond, never the
      // colour faded into the pond, nor the grey of a colour capped at its alpha.
      const double want = std::min(255.0, src[k] + dst[k] * keep);
      // Two steps either way allow for a renderer's rounding, far less than the gap to the other
      // ways of blending.
      EXPECT_NEAR(got[k], want, 2) << p.what << " channel " << k;
    }
  }
}

}  // namespace
}  // namespace game
