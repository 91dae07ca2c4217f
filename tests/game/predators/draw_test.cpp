// Drawing predators offscreen: the sprite chosen by heading and leg pose, the tun frames and
// their fall-backs, the red rectangle for a missing sprite, the colour, the bite ring and the
// hunting line.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include <fmt/printf.h>

#include "base/log.h"
#include "game/predators/predator_draw.h"
#include "game/predators/roster.h"
#include "fakes/pixel_shot.h"
#include "helpers.h"
#include "platform/embedded.h"

namespace game {
namespace {

using predtest::standing;
constexpr int kSide = 200;
constexpr platform::Color kWater{0, 0, 64, 255};  // the pond's colour

using Shot = fakes::PixelShot;

class DrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto g = platform::Graphics::createOffscreen();
    ASSERT_TRUE(g) << g.error().message;
    graphics = std::move(*g);
  }
  static void TearDownTestSuite() { graphics.reset(); }
  void SetUp() override {
    base::setLogSink([this](std::string_view l) { log.emplace_back(l); });
  }
  void TearDown() override { base::setLogSink(nullptr); }

  // Draws with `draw` on a 200 x 200 image of colour bg (black unless given) and reads it back.
  template <class F>
  Shot shoot(F&& draw, platform::Color bg = {0, 0, 0, 255}) {
    auto img = graphics->newImage(kSide, kSide);
    EXPECT_TRUE(img);
    platform::Canvas c(*graphics, *img);
    c.clear(bg);
    draw(c);
    auto px = graphics->readPixels(*img);
    EXPECT_TRUE(px);
    return Shot{kSide, kSide, *px};
  }
  Shot shootPredator(PredatorArt& art, const Predator& p, platform::Color bg = {0, 0, 0, 255}) {
    return shoot([&](platform::Canvas& c) { drawPredator(c, art, p); }, bg);
  }
  // The embedded file drawn the documented way: centred on (100, 100), turned a quarter turn
  // clockwise when `rotate`.
  Shot shootFile(const std::string& path, bool rotate) {
    auto bytes = platform::embeddedFile(path);
    EXPECT_TRUE(bytes) << path;
    auto img = graphics->imageFromPNG(*bytes);
    EXPECT_TRUE(img);
    return shoot([&](platform::Canvas& c) {
      platform::Affine m;
      m.translate(-img->width() / 2.0, -img->height() / 2.0);
      if (rotate) m.rotate(std::numbers::pi / 2);
      m.translate(100, 100);
      c.drawImage(*img, m);
    });
  }

  static std::unique_ptr<platform::Graphics> graphics;
  std::vector<std::string> log;
};
std::unique_ptr<platform::Graphics> DrawTest::graphics;

// A file source holding only some of the embedded sprite files.
PredatorSpriteBank::FileSource only(std::function<bool(const std::string&)> keep) {
  return [keep](const std::string& path) -> std::optional<std::span<const std::uint8_t>> {
    if (!keep(path)) return std::nullopt;
    return platform::embeddedFile(path);
  };
}

TEST_F(DrawTest, SpriteFollowsHeadingAndLegPose) {
  // The software renderer samples a texture atlas and a lone image a little differently inside
  // the body, so pictures are compared by silhouette: the drawn predator must match its own
  // sprite far better than any other pose at that heading or the neighbouring headings.
  PredatorArt art;
  struct Case {
    double heading;
    bool rightBack, leftBack, biting;
    int set, index;
  };
  const Case cases[] = {
      {90, false, false, false, 0, 8},   // heading 90 (down) draws sprite 08
      {0, true, true, false, 3, 0},      {200, true, false, false, 2, 17},
      {359, false, true, false, 1, 31},  {135, false, true, true, 5, 12},
  };
  auto file = [](int set, int index) {
    return fmt::sprintf("%s_%02d.png", PredatorSpriteBank::kSetPrefixes[static_cast<std::size_t>(set)], (index + 32) % 32);
  };
  for (const auto& c : cases) {
    auto p = standing(100, 100, c.heading);
    p->velocity = 0;
    p->rightLegPhase = c.rightBack ? 4 : 1;
    p->leftLegPhase = c.leftBack ? 4 : 1;
    base::Rng rng(1);
    p->UpdateManual(false, false, false, 640, 480, rng);  // sets the pose and the angle index
    ASSERT_EQ(p->rightLegBack, c.rightBack);
    p->isBiting = c.biting;
    p->biteTimer = p->maxBiteTime;  // a fully faded ring
    const Shot got = shootPredator(art, *p);
    const std::string right = file(c.set, c.index);
    const int own = got.silhouette(shootFile(right, true));
    EXPECT_LT(own, 40) << right;
    std::vector<std::string> others;
    for (int set = 0; set < PredatorSpriteBank::kSets; ++set)
      if (set != c.set) others.push_back(file(set, c.index));
    others.push_back(file(c.set, c.index - 1));
    others.push_back(file(c.set, c.index + 1));
    for (const auto& o : others) EXPECT_GT(got.silhouette(shootFile(o, true)), own + 25) << right << " vs " << o;
  }
}

TEST_F(DrawTest, BitingDrawsTheOpenMouthAndAFadingRing) {
  PredatorArt art;
  auto p = standing(100, 100, 0);
  p->isBiting = true;
  p->rightLegBack = p->leftLegBack = false;
  const Shot fresh = shootPredator(art, *p);
  const Shot sprite = shootFile("sprites/predator/predator_biting_ri_li_00.png", true);
  // Square 4 of the ring sits straight below the mouth at (125, 100 + 30).
  EXPECT_EQ(fresh.at(125, 130), (platform::Color{255, 200, 0, 255}));
  EXPECT_EQ(fresh.at(100, 100), sprite.at(100, 100));

  p->biteTimer = 12;  // alpha 51: the ring has mostly faded
  // On the water: the yellow's premultiplied components fade with its alpha, (51, 40, 0) +
  // (0, 0, 64) x (1 - 51/255); kept at full strength they would add a bright (255, 200, 51) to
  // the water at the end of every bite.
  const Shot late = shootPredator(art, *p, kWater);
  const platform::Color c = late.at(125, 130);
  EXPECT_NEAR(c.r, 51, 2);
  EXPECT_NEAR(c.g, 40, 2);
  EXPECT_NEAR(c.b, 51, 2);
}

TEST_F(DrawTest, HuntingLineOnlyForAutomaticPredatorsWithATarget) {
  PredatorArt art;
  Pond pond;
  auto s = predtest::creatureAt(pond, 190, 20);
  auto p = standing(10, 20, 180);  // the body lies off the line's far end
  p->targetSwimlet = s;
  // The one-pixel line along y = 20 lands on row 19 or row 20.
  auto onLine = [](const Shot& shot) {
    const platform::Color a = shot.at(150, 19), b = shot.at(150, 20);
    return a.r >= b.r ? a : b;
  };
  EXPECT_EQ(onLine(shootPredator(art, *p)), (platform::Color{0, 0, 0, 255}));
  p->autoMode = true;
  // Premultiplied (255, 100, 100, 100) on the water: a bright pink, (255, 100, 100) + (0, 0, 64)
  // x (1 - 100/255), never the maroon (100, 39, 77) of straight alpha.
  const platform::Color c = onLine(shootPredator(art, *p, kWater));
  EXPECT_NEAR(c.r, 255, 2);
  EXPECT_NEAR(c.g, 100, 2);
  EXPECT_NEAR(c.b, 139, 2);
  s->isAlive = false;
  EXPECT_EQ(onLine(shootPredator(art, *p)), (platform::Color{0, 0, 0, 255}));
}

TEST_F(DrawTest, MissingSpriteShowsTheRedRectangle) {
  auto bank = PredatorSpriteBank::load(only([](const std::string& path) {
    return path.find("normal_ri_li") == std::string::npos || path < "sprites/predator/predator_normal_ri_li_05.png";
  }));
  bool loggedFailure = false;
  for (const auto& l : log) loggedFailure |= l.find("Predator sprite sprites/predator/predator_normal_ri_li_05:") != std::string::npos;
  EXPECT_TRUE(loggedFailure);
  PredatorArt art(bank);
  auto p = standing(100, 100, 5 * 11.25 + 1);
  p->currentAngleIndex = 5;
  const Shot missing = shootPredator(art, *p);
  EXPECT_EQ(missing.at(100, 100), kMissingSpriteColor);
  EXPECT_EQ(missing.at(81, 86), kMissingSpriteColor);
  EXPECT_EQ(missing.at(118, 113), kMissingSpriteColor);
  EXPECT_EQ(missing.at(121, 100), (platform::Color{0, 0, 0, 255}));
  EXPECT_EQ(missing.at(100, 116), (platform::Color{0, 0, 0, 255}));
  p->currentAngleIndex = 4;  // before the failure the set loaded
  EXPECT_NE(shootPredator(art, *p).at(100, 100), kMissingSpriteColor);
}

TEST_F(DrawTest, TunFramesAndTheirFallBacks) {
  auto p = standing(100, 100, 90);
  p->state = 1;
  p->tunFrame = 3;
  {
    PredatorArt art;
    EXPECT_EQ(shootPredator(art, *p).differing(shootFile("sprites/predator/predator_tun_03.png", false)), 0);
  }
  {
    // Only frame 00 of the tun: every frame draws it.
    PredatorArt art(PredatorSpriteBank::load(
        only([](const std::string& path) { return path.find("tun") == std::string::npos || path.find("tun_00") != std::string::npos; })));
    EXPECT_EQ(shootPredator(art, *p).differing(shootFile("sprites/predator/predator_tun_00.png", false)), 0);
  }
  {
    // No frame 00: a curled predator draws as a walking one.
    PredatorArt art(PredatorSpriteBank::load(only([](const std::string& path) { return path.find("tun_00") == std::string::npos; })));
    p->currentAngleIndex = 8;
    p->rightLegBack = p->leftLegBack = false;
    const Shot walking = shootPredator(art, *p);
    EXPECT_LT(walking.silhouette(shootFile("sprites/predator/predator_normal_ri_li_08.png", true)), 40);
    EXPECT_GT(walking.silhouette(shootFile("sprites/predator/predator_tun_00.png", false)), 200);
  }
}

TEST_F(DrawTest, ColoursAreHueRotationsAndBlueIsUnchanged) {
  PredatorArt art;
  auto p = standing(100, 100, 0);
  const platform::Color blue = shootPredator(art, *p).at(100, 100);
  EXPECT_GT(blue.b, blue.r);
  std::map<int, platform::Color> seen;
  for (int i : {3, 6, -1}) {
    p->colorIndex = i;  // a stray negative index is taken modulo 8
    seen[i] = shootPredator(art, *p).at(100, 100);
  }
  EXPECT_GT(seen[3].r, seen[3].b) << "Red";
  EXPECT_GT(seen[6].g, seen[6].r) << "Green";
  EXPECT_GT(seen[6].g, seen[6].b);
  p->colorIndex = 7;
  EXPECT_EQ(shootPredator(art, *p).at(100, 100), seen[-1]) << "-1 draws as Teal";
}

TEST_F(DrawTest, RosterDrawsEveryPredator) {
  Pond pond;
  PredatorRoster roster;
  auto a = standing(50, 100), b = standing(150, 100);
  a->SetColor(0);
  b->SetColor(1);
  ASSERT_TRUE(roster.adoptPredator(a));
  ASSERT_TRUE(roster.adoptPredator(b));
  const Shot s = shoot([&](platform::Canvas& c) { roster.draw(c); });
  EXPECT_NE(s.at(50, 100), (platform::Color{0, 0, 0, 255}));
  EXPECT_NE(s.at(150, 100), (platform::Color{0, 0, 0, 255}));
}

}  // namespace
}  // namespace game
