// Island shapes, drawing factors, landmasses and their limits, the land mask, line of sight,
// the drop and sink clocks, moving with the world and the JSON form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "game/algae/algae.h"
#include "helpers.h"

namespace game {
namespace {

using islandtest::Events;
using islandtest::island;
using islandtest::lobe;
using islandtest::pondOf;
constexpr double kPi = std::numbers::pi;

// --- shapes ---

TEST(IslandShape, RadiusAtInterpolatesBetweenSamples) {
  Island circle = *island(0, 0, 50);
  for (double a : {0.0, 1.0, -2.5, 7.0, 100.0}) EXPECT_DOUBLE_EQ(circle.radiusAt(a), 50);

  std::vector<double> shape(32);
  for (int j = 0; j < 32; ++j) shape[static_cast<std::size_t>(j)] = 1 + 0.01 * j;
  Island is = *island(0, 0, 40, shape);
  const double step = 2 * kPi / 32;
  struct Case {
    double theta, want;
  } cases[] = {
      {0, 40},                                   // sample 0
      {3 * step, 40 * 1.03},                     // sample 3
      {3.5 * step, 40 * 1.035},                  // half way between 3 and 4
      {31.5 * step, 40 * (0.5 * 1.31 + 0.5)},    // between the last sample and the first
      {-0.5 * step, 40 * (0.5 * 1.31 + 0.5)},    // negative angles come round
      {2 * kPi + 3 * step, 40 * 1.03},           // beyond a full turn
  };
  for (const auto& c : cases) EXPECT_NEAR(is.radiusAt(c.theta), c.want, 1e-9) << c.theta;
  EXPECT_TRUE(std::isfinite(is.radiusAt(std::numeric_limits<double>::quiet_NaN())));
}

TEST(IslandShape, ContainsUsesTheOutlineAndTheLargestLobe) {
  Island circle = *island(100, 100, 50);
  EXPECT_TRUE(circle.contains(100, 100));
  EXPECT_TRUE(circle.contains(149.9, 100));
  EXPECT_FALSE(circle.contains(100 + 1.41 * 50, 100));
  EXPECT_FALSE(circle.contains(std::numeric_limits<double>::quiet_NaN(), 100));

  // A lobe of 1.5 along +x reaches beyond 1.4 R: it is land where it is drawn.
  Island lobed = *island(100, 100, 50, lobe(0, 1.5));
  EXPECT_DOUBLE_EQ(lobed.reach(), 75);
  EXPECT_TRUE(lobed.contains(100 + 1.45 * 50, 100));
  EXPECT_FALSE(lobed.contains(100 + 1.51 * 50, 100));
  EXPECT_FALSE(lobed.contains(100, 100 + 1.1 * 50));  // the other directions stay at R
}

TEST(IslandShape, NewIslandIsRepeatableAndInRange) {
  base::Rng a(42), b(42);
  const IslandPtr x = newIsland(a, 10, 20), y = newIsland(b, 10, 20);
  EXPECT_EQ(x->R, y->R);
  EXPECT_EQ(x->Shape, y->Shape);
  EXPECT_EQ(x->Seed, y->Seed);
  int sinkers = 0;
  base::Rng g(7);
  for (int i = 0; i < 200; ++i) {
    const IslandPtr is = newIsland(g, 0, 0);
    ASSERT_GE(is->R, 20);
    ASSERT_LT(is->R, 100);
    ASSERT_EQ(is->Shape.size(), 32u);
    ASSERT_GE(is->Seed, 0);
    for (double f : is->Shape) ASSERT_TRUE(f > 0.45 && f < 1.55) << f;
    EXPECT_EQ(is->drop, 0);
    EXPECT_EQ(is->sinking, 0);
    if (is->Sinks) {
      ++sinkers;
      ASSERT_GE(is->Life, 7200);
      ASSERT_LE(is->Life, 14399);
    } else {
      ASSERT_EQ(is->Life, 0);
    }
  }
  EXPECT_GT(sinkers, 60);
  EXPECT_LT(sinkers, 140);
}

TEST(IslandShape, DropAndSinkFactors) {
  struct Case {
    int drop, sinking;
    double scale, opacity;
    bool visible;
  } cases[] = {
      {0, 0, 0.0, 1, false},        // nothing yet
      {8, 0, 1.2283, 1, true},      // the overshoot
      {18, 0, 0.9540, 1, true},     // settling back
      {24, 0, 1.0, 1, true},        // settled: exactly 1
      {24, 1, 59.0 / 60, 59.0 / 60, true},
      {24, 30, 0.5, 0.5, true},
      {24, 58, 1.0 / 30, 1.0 / 30, false},  // not worth drawing
      {24, 60, 0.0, 0.0, false},
      {10, 30, 0.5, 0.5, true},     // sinking wins over the drop bounce
  };
  for (const auto& c : cases) {
    Island is = *island(0, 0, 30);
    is.drop = c.drop;
    is.sinking = c.sinking;
    EXPECT_NEAR(is.scale(), c.scale, 1e-4) << c.drop << "/" << c.sinking;
    EXPECT_NEAR(is.opacity(), c.opacity, 1e-4) << c.drop << "/" << c.sinking;
    EXPECT_EQ(is.visible(), c.visible) << c.drop << "/" << c.sinking;
  }
  Island settled = *island(0, 0, 30);
  settled.drop = 24;
  EXPECT_EQ(settled.scale(), 1.0);
}

TEST(IslandShape, SeedsDerivedByWrappingArithmetic) {
  Island is = *island(0, 0, 30);
  is.Seed = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(is.seedPlus(1), std::uint64_t{1} << 63);
  EXPECT_EQ(is.seedPlus(2), (std::uint64_t{1} << 63) + 1);
  is.Seed = -1;
  EXPECT_EQ(is.seedPlus(1), 0u);
  // Shore points from such seeds are made as for any other.
  is.Seed = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(IslandField::fringe(is).size(), 64u);
}

// --- landmasses and the limits ---

TEST(Landmasses, TouchingIslandsGroupInListOrder) {
  Pond pond = pondOf(1280, 800);
  IslandField f;
  // Island 0 alone; 1 and 2 far apart until 3 and 4 bridge them.
  ASSERT_TRUE(f.addIsland(pond, {}, island(600, 600, 30)));  // 0
  ASSERT_TRUE(f.addIsland(pond, {}, island(100, 100, 30)));  // 1
  ASSERT_TRUE(f.addIsland(pond, {}, island(250, 100, 30)));  // 2
  ASSERT_TRUE(f.addIsland(pond, {}, island(150, 100, 30)));  // 3: touches 1
  ASSERT_TRUE(f.addIsland(pond, {}, island(200, 100, 30)));  // 4: touches 3 and 2
  EXPECT_TRUE(islandsTouch(*f.islands()[1], *f.islands()[3]));
  EXPECT_FALSE(islandsTouch(*f.islands()[1], *f.islands()[2]));
  const auto groups = f.landmasses();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (std::vector<int>{0}));
  EXPECT_EQ(groups[1], (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(f.standingLandmasses(), 2);
}

// Twelve separate circles of radius 20 on a grid 100 pixels apart.
void fillTwelve(IslandField& f, Pond& pond) {
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(f.addIsland(pond, {}, island(60 + 100 * (i % 6), 60 + 100 * (i / 6), 20)));
  ASSERT_EQ(f.standingLandmasses(), 12);
}

TEST(Landmasses, ThirteenthSeparateLandmassIsRefused) {
  Pond pond = pondOf(1280, 800);
  IslandField f;
  fillTwelve(f, pond);
  EXPECT_FALSE(f.addIsland(pond, {}, island(900, 600, 20)));
  EXPECT_EQ(f.count(), 12);
  EXPECT_EQ(tooManyIslandsText(f), "Too many islands (12)");
  // Joining a standing landmass is fine.
  EXPECT_TRUE(f.addIsland(pond, {}, island(90, 60, 20)));
  EXPECT_EQ(f.standingLandmasses(), 12);

  // A sinking landmass does not count; an island touching only sinking land is a new one.
  ASSERT_TRUE(f.removeIslandAt(560, 160));
  EXPECT_EQ(f.standingLandmasses(), 11);
  EXPECT_TRUE(f.addIsland(pond, {}, island(580, 160, 20)));  // touches the sinking one only
  EXPECT_EQ(f.standingLandmasses(), 12);
  EXPECT_FALSE(f.addIsland(pond, {}, island(900, 600, 20)));
}

TEST(Landmasses, NoMoreThanSixtyFourIslandsInAll) {
  Pond pond = pondOf(1280, 800);
  IslandField f;
  // One long landmass of overlapping circles: every new island joins it.
  for (int i = 0; i < kMaxIslands; ++i) ASSERT_TRUE(f.addIsland(pond, {}, island(40 + 15 * (i % 64), 400, 20))) << i;
  EXPECT_EQ(f.standingLandmasses(), 1);
  EXPECT_FALSE(f.addIsland(pond, {}, island(50, 400, 20)));
  EXPECT_EQ(f.count(), kMaxIslands);
  base::Rng g(3);
  EXPECT_FALSE(f.dropIsland(pond, {}, 60, 400, g));
  // One landmass, far from twelve: the refusal names the limit that was reached.
  EXPECT_EQ(tooManyIslandsText(f), "Too many islands (64 in all)");
}

// --- the mask and sight ---

TEST(LandMask, MarksEveryPixelOfTheOutlineAndNothingElse) {
  Pond pond = pondOf();
  IslandField f;
  f.rebuildIslandMask(pond);
  EXPECT_TRUE(pond.landMask.empty());
  ASSERT_TRUE(f.addIsland(pond, {}, island(100, 100, 20)));
  ASSERT_EQ(pond.landMask.size(), 640u * 480u);
  int land = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool on = isLand(pond, x, y);
      land += on;
      ASSERT_EQ(on, f.islands()[0]->contains(x, y)) << x << "," << y;
    }
  EXPECT_NEAR(land, kPi * 400, 40);
  EXPECT_TRUE(IslandField::islandAtIndex(pond, 100 + 100 * 640));
  EXPECT_FALSE(IslandField::islandAtIndex(pond, -1));
  EXPECT_FALSE(IslandField::islandAtIndex(pond, 640 * 480));

  // A lobe beyond 1.4 R is land in the mask too.
  ASSERT_TRUE(f.addIsland(pond, {}, island(300, 300, 40, lobe(0, 1.5))));
  EXPECT_TRUE(isLand(pond, 300 + 58, 300));
  // An island hanging over the edge is clipped; the world changing size replaces the mask.
  ASSERT_TRUE(f.addIsland(pond, {}, island(-10, 470, 30)));
  EXPECT_TRUE(isLand(pond, 0, 479));
  // Islands added one by one give the mask a full rebuild gives.
  const auto added = pond.landMask;
  f.rebuildIslandMask(pond);
  EXPECT_EQ(pond.landMask, added);
  setPondSize(pond, 700, 500);
  f.rebuildIslandMask(pond);
  EXPECT_EQ(pond.landMask.size(), 700u * 500u);
  f.clearIslands(pond);
  EXPECT_TRUE(pond.landMask.empty());
  EXPECT_EQ(f.count(), 0);

  // Wobbly outlines: the mask agrees with contains() on every pixel.
  base::Rng g(99);
  std::vector<Island> wobbly;
  for (int i = 0; i < 4; ++i) wobbly.push_back(*newIsland(g, 150 + 170 * i, 100 + 90 * i));
  ASSERT_TRUE(f.loadIslands(pond, wobbly).ok());
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 700; ++x) {
      bool want = false;
      for (const auto& is : f.islands()) want = want || is->contains(x, y);
      ASSERT_EQ(isLand(pond, x, y), want) << x << "," << y;
    }
}

TEST(Sight, LandBetweenThePointsBlocks) {
  Pond pond = pondOf();
  IslandField f;
  f.install(pond);
  ASSERT_TRUE(pond.hooks.sightBlocked);
  EXPECT_FALSE(pond.hooks.sightBlocked(0, 240, 639, 240));  // no islands
  ASSERT_TRUE(f.addIsland(pond, {}, island(320, 240, 40)));
  struct Case {
    double x0, y0, x1, y1;
    bool blocked;
  } cases[] = {
      {200, 240, 440, 240, true},    // across the island
      {200, 100, 440, 100, false},   // past it
      {316, 240, 325, 240, false},   // 9 pixels on land: too short to test any point
      {280, 240, 270, 240, false},   // end point on land only: never tested
      {-300, 240, 300, 240, true},   // from outside the world onto the island
      {-300, -5, -10, -5, false},    // wholly outside
  };
  for (const auto& c : cases)
    EXPECT_EQ(pond.hooks.sightBlocked(c.x0, c.y0, c.x1, c.y1), c.blocked) << c.x0 << "," << c.y0 << " " << c.x1;
}

// --- dropping, splashing, settling, sinking ---

TEST(Dropping, DrownsAlgaePaintsTheShoreAndSplashes) {
  Pond pond = pondOf();
  for (int y = 150; y < 350; ++y)
    for (int x = 200; x < 440; ++x) pond.worldMap.set(x, y, 2);
  IslandField f;
  base::Rng g(11);
  ASSERT_TRUE(f.dropIsland(pond, {}, 320, 240, g));
  const Island& is = *f.islands()[0];
  EXPECT_EQ(is.drop, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (isLand(pond, x, y)) {
        ASSERT_EQ(pond.worldMap.read(x, y), 0) << x << "," << y;
      }
  int shore = 0;
  for (auto v : pond.worldMap.values()) shore += v == 3;
  EXPECT_GT(shore, 100);
  ASSERT_EQ(f.ripples().size(), 1u);
  EXPECT_FALSE(f.ripples()[0].closing);
  ASSERT_EQ(f.droplets().size(), 18u);
  for (std::size_t i = 0; i < 18; ++i) {
    const Droplet& d = f.droplets()[i];
    EXPECT_EQ(d.mud, i % 3 == 0);
    EXPECT_GE(d.life, 20);
    EXPECT_LT(d.life, 40);
    EXPECT_NEAR(std::hypot(d.x - is.X, d.y - is.Y), 0.7 * is.R, 1e-9);
  }
}

TEST(Dropping, SettlesAfterTwentyFourFramesAndSproutsTheShore) {
  Pond pond = pondOf();
  IslandField f;
  auto is = island(320, 240, 90);
  ASSERT_TRUE(f.addIsland(pond, {}, is));
  for (int frame = 1; frame < 24; ++frame) f.animateIslands(pond);
  EXPECT_EQ(is->drop, 23);
  EXPECT_TRUE(pond.foodSprouts.empty());
  f.animateIslands(pond);
  EXPECT_EQ(is->drop, 24);
  ASSERT_EQ(pond.foodSprouts.size(), 4u);  // radius 90: four patches
  for (const auto& s : pond.foodSprouts) EXPECT_TRUE(s.shore);
  f.animateIslands(pond);
  EXPECT_EQ(pond.foodSprouts.size(), 4u);  // only once

  // Ripples and droplets run out.
  for (int frame = 0; frame < 100; ++frame) f.animateIslands(pond);
  EXPECT_TRUE(f.ripples().empty());
  EXPECT_TRUE(f.droplets().empty());
}

TEST(Sinking, LifeRunsOutAndTheIslandIsGoneSixtyFramesLater) {
  Pond pond = pondOf();
  IslandField f;
  Events ev;
  ev.attach(f);
  auto is = island(200, 200, 40);
  is->Sinks = true;
  is->Life = 1;
  ASSERT_TRUE(f.addIsland(pond, {}, is));
  f.stepIslands();  // still dropping: life does not count
  EXPECT_EQ(is->Life, 1);
  for (int i = 0; i < 24; ++i) f.animateIslands(pond);
  // One tick: the step starts the sinking, then 60 frames counting this one remove it.
  f.stepIslands();
  EXPECT_EQ(is->sinking, 1);
  EXPECT_EQ(ev.lines, (std::vector<std::string>{"sink 200,200 r190"}));
  ASSERT_EQ(f.ripples().size(), 2u);
  EXPECT_TRUE(f.ripples().back().closing);
  for (int frame = 1; frame < 60; ++frame) {
    f.animateIslands(pond);
    f.stepIslands();
  }
  EXPECT_EQ(f.count(), 1);
  EXPECT_FALSE(pond.landMask.empty());
  f.animateIslands(pond);
  EXPECT_EQ(f.count(), 0);
  EXPECT_TRUE(pond.landMask.empty());
  EXPECT_EQ(ev.lines.size(), 1u);

  // A life that is already at the bottom of the range does not wrap.
  auto low = island(400, 300, 30);
  low->Sinks = true;
  low->Life = std::numeric_limits<int>::min();
  ASSERT_TRUE(f.addIsland(pond, {}, low));
  low->drop = 24;
  f.stepIslands();
  EXPECT_EQ(low->sinking, 1);
}

TEST(Sinking, RemovingSinksTheWholeLandmass) {
  Pond pond = pondOf();
  IslandField f;
  Events ev;
  ev.attach(f);
  ASSERT_TRUE(f.addIsland(pond, {}, island(100, 100, 30)));
  ASSERT_TRUE(f.addIsland(pond, {}, island(150, 100, 30)));
  ASSERT_TRUE(f.addIsland(pond, {}, island(200, 100, 30)));
  ASSERT_TRUE(f.addIsland(pond, {}, island(500, 300, 30)));
  const std::size_t ripplesBefore = f.ripples().size();
  EXPECT_FALSE(f.removeIslandAt(400, 400));  // water
  ASSERT_TRUE(f.removeIslandAt(200, 100));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.islands()[static_cast<std::size_t>(i)]->sinking, 1);
  EXPECT_EQ(f.islands()[3]->sinking, 0);
  EXPECT_EQ(f.ripples().size(), ripplesBefore + 3);
  EXPECT_EQ(ev.lines, (std::vector<std::string>{"sink 200,100 r180"}));
  EXPECT_FALSE(f.removeIslandAt(100, 100));  // already sinking
}

// --- moving with the world ---

TEST(WorldShift, IslandsMoveAndOnlyThoseWhollyOutsideGo) {
  Pond pond = pondOf();
  IslandField f;
  ASSERT_TRUE(f.addIsland(pond, {}, island(300, 200, 40)));
  // Its lobe of 1.5 along +x still reaches into the world after the shift below.
  ASSERT_TRUE(f.addIsland(pond, {}, island(50, 400, 40, lobe(0, 1.5))));
  ASSERT_TRUE(f.addIsland(pond, {}, island(40, 100, 40)));
  IslandField::fringe(*f.islands()[0]);
  f.shiftWorld(-108, 0, 640, 480);
  ASSERT_EQ(f.count(), 2);
  EXPECT_EQ(f.islands()[0]->X, 192);
  EXPECT_TRUE(f.islands()[0]->fringePts.empty());
  EXPECT_EQ(f.islands()[1]->X, -58);  // 1.45 R outside: the lobe is still in the world
  EXPECT_EQ(f.ripples()[0].x, 300 - 108);
  f.rebuildIslandMask(pond);
  EXPECT_TRUE(isLand(pond, 0, 400));
}

// --- JSON ---

TEST(IslandJson, RoundTripKeepsEveryField) {
  base::Rng g(5);
  IslandPtr is = newIsland(g, 123.5, 45.25);
  is->Sinks = true;
  is->Life = 99;
  const auto j = toJson(*is);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "r", "shape", "sinks", "life", "seed"}));
  Island back;
  ASSERT_TRUE(fromJson(back, base::Json::parse(j.dump())).ok());
  EXPECT_EQ(back.X, is->X);
  EXPECT_EQ(back.Y, is->Y);
  EXPECT_EQ(back.R, is->R);
  EXPECT_EQ(back.Shape, is->Shape);
  EXPECT_EQ(back.Sinks, true);
  EXPECT_EQ(back.Life, 99);
  EXPECT_EQ(back.Seed, is->Seed);

  Island circle = *island(1, 2, 30);
  EXPECT_EQ(toJson(circle)["shape"], base::OrderedJson::array());
}

TEST(IslandJson, ReadsStrictly) {
  const std::string shape32 = [] {
    std::string s = "[";
    for (int i = 0; i < 32; ++i) s += (i ? ",1" : "1");
    return s + "]";
  }();
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {R"({"x":1,"y":2,"r":30})", true},
      {R"({"x":1,"y":2,"r":30,"shape":[],"sinks":true,"life":5,"seed":-3})", true},
      {R"({"x":1,"y":2,"r":30,"shape":)" + shape32 + "}", true},
      {R"({"x":1,"y":2,"r":20})", true},
      {R"({"x":1,"y":2,"r":100})", true},
      {R"({"y":2,"r":30})", false},                          // no centre
      {R"({"x":"1","y":2,"r":30})", false},                  // not a number
      {R"({"x":1,"y":2,"r":19.9})", false},                  // radius out of range
      {R"({"x":1,"y":2,"r":100.5})", false},
      {R"({"x":1,"y":2,"r":30,"shape":[1,1,1]})", false},    // not 32 factors
      {R"({"x":1,"y":2,"r":30,"shape":{}})", false},
      {R"({"x":1,"y":2,"r":30,"life":1.5})", false},         // fractional life
      {R"({"x":1,"y":2,"r":30,"seed":1e30})", false},
      {R"({"x":1,"y":2,"r":30,"sinks":1})", false},
      {"[1,2]", false},
      // Beyond anything the game makes: a centre far outside every world, a life below 0 or
      // beyond a million steps (the game gives at most 14399 and counts down to 0).
      {R"({"x":-1000000,"y":1000000,"r":30,"life":1000000})", true},
      {R"({"x":1e200,"y":2,"r":30})", false},
      {R"({"x":1,"y":-1000001,"r":30})", false},
      {R"({"x":1,"y":2,"r":30,"life":-1})", false},
      {R"({"x":1,"y":2,"r":30,"life":1000001})", false},
      {R"({"x":1,"y":2,"r":30,"life":-9223372036854775808})", false},
      {R"({"x":1,"y":2,"r":30,"seed":9223372036854775808})", false},
  };
  Island sentinel = *island(7, 7, 77);
  sentinel.Life = 12;
  sentinel.Seed = 99;
  const std::string before = toJson(sentinel).dump();
  for (const auto& c : cases) {
    Island out = sentinel;
    const auto st = fromJson(out, base::Json::parse(c.text));
    EXPECT_EQ(st.ok(), c.ok) << c.text << " " << st.message();
    if (!c.ok) {
      EXPECT_EQ(toJson(out).dump(), before) << c.text;
    }
  }
  // Factors that are not finite or beyond the range of any real shape.
  for (double bad : {std::numeric_limits<double>::infinity(), 0.0, -1.0, 2.5}) {
    base::Json j = base::Json::parse(R"({"x":1,"y":2,"r":30})");
    j["shape"] = base::Json::array();
    for (int i = 0; i < 32; ++i) j["shape"].push_back(i == 5 ? bad : 1.0);
    Island out;
    EXPECT_FALSE(fromJson(out, j).ok()) << bad;
  }
  base::Json nan = base::Json::parse(R"({"y":2,"r":30})");
  nan["x"] = std::numeric_limits<double>::quiet_NaN();
  Island out;
  EXPECT_FALSE(fromJson(out, nan).ok());
}

TEST(IslandJson, ListOfAtMostSixtyFour) {
  base::Json list = base::Json::array();
  for (int i = 0; i < 64; ++i) list.push_back(base::Json::parse(R"({"x":1,"y":2,"r":30})"));
  auto ok = islandsFromJson(list, 640, 480);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->size(), 64u);
  list.push_back(list[0]);
  EXPECT_FALSE(islandsFromJson(list, 640, 480).ok());
  list.erase(64);
  list[3]["r"] = 5;
  auto bad = islandsFromJson(list, 640, 480);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message.find("islands[3]"), std::string::npos);
  EXPECT_NE(bad.error().message.find(R"("r" must be between 20 and 100, found 5)"), std::string::npos)
      << bad.error().message;
}

// Islands read from a file follow the rules of a resize: those wholly outside the world (1.4 R
// beyond an edge) are dropped. Loading applies the same rules as reading.
TEST(IslandJson, IslandsWhollyOutsideTheWorldAreDroppedWhenRead) {
  const auto list = base::Json::parse(R"([
      {"x": -41, "y": 100, "r": 30}, {"x": -43, "y": 100, "r": 30},
      {"x": 100, "y": 522, "r": 30}, {"x": 100, "y": 521, "r": 30},
      {"x": 1e6, "y": -1e6, "r": 30}, {"x": 681, "y": 100, "r": 30}])");
  auto read = islandsFromJson(list, 640, 480);
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ((*read)[0].X, -41);
  EXPECT_EQ((*read)[1].Y, 521);
  EXPECT_EQ((*read)[2].X, 681);

  Pond pond = pondOf();
  IslandField f;
  std::vector<Island> loaded = {*island(320, 240, 30), *island(-43, 100, 30)};
  ASSERT_TRUE(f.loadIslands(pond, loaded).ok());
  ASSERT_EQ(f.count(), 1);
  EXPECT_EQ(f.islands()[0]->X, 320);

  // The limit of 64 is the reader's: a longer list is refused and nothing changes.
  std::vector<Island> many(65, *island(320, 240, 30));
  EXPECT_FALSE(f.loadIslands(pond, many).ok());
  EXPECT_EQ(f.count(), 1);
  many.pop_back();
  EXPECT_TRUE(f.loadIslands(pond, many).ok());
  EXPECT_EQ(f.count(), 64);
}

TEST(Loading, IslandsAreSettledAndTheirShoresGrown) {
  Pond pond = pondOf();
  for (int y = 220; y < 260; ++y)
    for (int x = 300; x < 340; ++x) pond.worldMap.set(x, y, 1);
  IslandField f;
  Island a = *island(320, 240, 30);
  a.drop = 3;
  a.sinking = 9;
  ASSERT_TRUE(f.loadIslands(pond, {a}).ok());
  ASSERT_EQ(f.count(), 1);
  EXPECT_EQ(f.islands()[0]->drop, 24);
  EXPECT_EQ(f.islands()[0]->sinking, 0);
  EXPECT_TRUE(f.ripples().empty());
  EXPECT_EQ(pond.worldMap.read(320, 240), 0);
  EXPECT_TRUE(pond.foodSprouts.empty());  // grown at once, not sprouting
  int patch = 0;
  for (auto v : pond.worldMap.values()) patch += v == 2;
  EXPECT_GT(patch, 300);  // two patches of radius 14, less what lies on land or the ring
}

}  // namespace
}  // namespace game
