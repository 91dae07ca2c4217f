// Touch controls driven tick by tick through the game's update step with fingers on the
// platform's input state.
#include <gtest/gtest.h>

#include "../shell/game_fixture.h"
#include "fakes/log_capture.h"
#include "game/creatures/breeding.h"
#include "game/islands/islands.h"
#include "game/ui/touch.h"

using game::GestureMode;
using game::TouchControl;

namespace {

class TouchTest : public GameTest {
 protected:
  fakes::LogCapture log;
  void SetUp() override {
    GameTest::SetUp();
    base::setDebugMode(true);
    g->layout(1280, 800);  // screen factor 1: tpx(n) = n
    g->speedLevel = 0;
    // The first touch enters touch mode (it is not yet offered to the controls); while paused
    // it adds nothing. The pointer stays in the corner, where no creature starts.
    g->setPaused(true);
    down(90, 5, 5);
    tick();
    up(90);
    tick(2);
    g->setPaused(false);
    ASSERT_TRUE(g->in.usingTouch());
    ASSERT_EQ(added(), 0);
  }
  void TearDown() override { base::setDebugMode(false); }
  void down(std::int64_t id, int x, int y) {
    pending.push_back([=](platform::InputState& in) { in.touchDown(id, x, y); });
  }
  void move(std::int64_t id, int x, int y) {
    pending.push_back([=](platform::InputState& in) { in.touchMove(id, x, y); });
  }
  void up(std::int64_t id) {
    pending.push_back([=](platform::InputState& in) { in.touchUp(id); });
  }
  // The control with this label now (fails the test when there is none).
  TouchControl control(const std::string& label) {
    for (const TouchControl& c : g->touch.controls(g->touchSituation()))
      if (c.label == label) return c;
    ADD_FAILURE() << "no control " << label;
    return {};
  }
  bool shown(const std::string& label) {
    for (const TouchControl& c : g->touch.controls(g->touchSituation()))
      if (c.label == label) return true;
    return false;
  }
  // A quick tap on a control.
  void tap(const std::string& label, std::int64_t id = 50) {
    const TouchControl c = control(label);
    down(id, c.x + c.w / 2, c.y + c.h / 2);
    tick();
    up(id);
    tick(2);
  }
  void tapAt(int x, int y, std::int64_t id = 51) {
    down(id, x, y);
    tick();
    up(id);
    tick(2);
  }
  int added() const { return log.count("Touch: swimlet added at"); }
};

}  // namespace

TEST_F(TouchTest, TapAddsOneOnReleaseAndADragOneEvery40Pixels) {
  down(1, 400, 300);
  tick(3);
  EXPECT_EQ(added(), 0);  // nothing until the finger lifts
  up(1);
  tick(2);
  EXPECT_EQ(added(), 1);
  EXPECT_TRUE(log.contains("Touch: swimlet added at 400,300"));
  // A drag: the first at the start once the finger has moved 12 pixels, then every 40.
  down(2, 200, 400);
  tick();
  for (int x = 205; x <= 330; x += 5) {
    move(2, x, 400);
    tick();
  }
  up(2);
  tick(2);
  EXPECT_TRUE(log.contains("Touch: swimlet added at 200,400"));
  EXPECT_TRUE(log.contains("Touch: swimlet added at 240,400"));
  EXPECT_TRUE(log.contains("Touch: swimlet added at 280,400"));
  EXPECT_TRUE(log.contains("Touch: swimlet added at 320,400"));
  EXPECT_EQ(added(), 1 + 4);
}

TEST_F(TouchTest, HoldDropsMudOnWaterAndSinksAnIsland) {
  down(1, 500, 300);
  tick(game::kHoldTicks + 2);
  EXPECT_EQ(g->islandCount(), 1);
  up(1);
  tick(2);
  EXPECT_EQ(g->islandCount(), 1);  // lifting after a hold does nothing more
  EXPECT_EQ(added(), 0);
  tick(200);  // the island falls in and becomes land
  down(2, 500, 300);
  tick(game::kHoldTicks + 2);
  up(2);
  tick(2);
  EXPECT_TRUE(log.contains("Touch: sinking at 500,300"));
}

// A gesture begun while running does not act once the game is paused.
TEST_F(TouchTest, NoHoldTapOrDragActsWhilePaused) {
  down(1, 500, 300);
  tick();
  tap("Pause", 2);
  ASSERT_TRUE(g->paused);
  tick(60);
  EXPECT_EQ(g->islandCount(), 0);
  up(1);
  tick(2);
  EXPECT_EQ(added(), 0);
  // A tap that starts before the pause and lifts after it adds nothing either.
  tap("Play", 3);
  ASSERT_FALSE(g->paused);
  down(4, 600, 300);
  tick();
  tap("Pause", 5);
  up(4);
  tick(2);
  EXPECT_EQ(added(), 0);
}

TEST_F(TouchTest, TwoFingersPlantAlgaeAtTheirMidpointEvery20Pixels) {
  const auto patches = [&] { return log.count("Touch: food planted at"); };
  down(1, 300, 300);
  down(2, 400, 300);
  tick();
  EXPECT_TRUE(log.contains("Touch: food planted at 350,300"));
  move(1, 310, 300);
  move(2, 410, 300);
  tick();
  EXPECT_EQ(patches(), 1);  // 10 pixels: not yet
  move(1, 320, 300);
  move(2, 420, 300);
  tick();
  EXPECT_EQ(patches(), 2);
  up(1);
  up(2);
  tick(2);
  EXPECT_EQ(added(), 0);
}

TEST_F(TouchTest, MenuOpensAtOnceAnOutsideTouchOnlyClosesItAndBiggerTextKeepsItOpen) {
  tap("Menu");
  EXPECT_TRUE(g->touch.menuOpen());
  EXPECT_TRUE(shown("Swarm"));
  EXPECT_FALSE(shown(""));  // no joystick while the menu is open
  tapAt(700, 200);
  EXPECT_FALSE(g->touch.menuOpen());
  EXPECT_EQ(added(), 0);  // the touch only closed the menu
  tap("Menu");
  const int size = g->textSize;
  tap("Bigger text");
  EXPECT_EQ(g->textSize, size + 1);
  EXPECT_TRUE(g->touch.menuOpen());
  tap("Names");
  EXPECT_TRUE(g->narration.namesHidden());
  EXPECT_FALSE(g->touch.menuOpen());
  // Leaving touch mode closes the menu.
  tap("Menu");
  ASSERT_TRUE(g->touch.menuOpen());
  mouse(640, 400);
  tick();
  EXPECT_FALSE(g->in.usingTouch());
  EXPECT_FALSE(g->touch.menuOpen());
}

TEST_F(TouchTest, BarShowsPlayAsWideAsPauseAndKeepOnlyWhenPausedOverACreature) {
  const int pauseW = control("Pause").w;
  tap("Pause");
  EXPECT_EQ(control("Play").w, pauseW);
  EXPECT_TRUE(control("Play").on);
  EXPECT_FALSE(shown("Keep"));
  EXPECT_EQ(g->touchBarRow(), 58);
  game::addSwimletAt(g->world.pond, 5, 5);  // under the pointer
  EXPECT_TRUE(shown("Keep"));
  tap("Play");
  tap("Faster");
  EXPECT_EQ(g->speedLevel, 1);
  tap("Mud");
  EXPECT_EQ(g->touch.tool(), game::TouchTool::Mud);
  EXPECT_TRUE(control("Mud").on);
}

TEST_F(TouchTest, JoystickSteersTheLeadOnlyOutsideItsDeadZone) {
  ASSERT_TRUE(g->world.predators.lead());
  auto& roster = g->world.predators;
  const auto stickOf = [&] {
    for (const TouchControl& c : g->touch.controls(g->touchSituation()))
      if (c.stick) return c;
    ADD_FAILURE() << "no joystick";
    return TouchControl{};
  };
  const TouchControl stick = stickOf();
  const int cx = stick.x + stick.w / 2, cy = stick.y + stick.w / 2;
  struct Case {
    const char* what;
    double offset;  // degrees from the heading
    int distance;
    bool left, right;
  };
  const std::vector<Case> cases = {
      {"dead zone", 0, 5, false, false},
      {"straight on", 20, 40, true, true},
      {"to the left", -60, 40, true, false},
      {"to the right", 90, 40, false, true},
  };
  for (const Case& c : cases) {
    roster.lead()->angle = 30;
    const double a = (30 + c.offset) * 3.14159265358979 / 180;
    down(7, cx, cy);
    tick();
    ASSERT_TRUE(g->touch.steering()) << c.what;
    roster.lead()->angle = 30;
    move(7, cx + static_cast<int>(std::lround(c.distance * std::cos(a))),
         cy + static_cast<int>(std::lround(c.distance * std::sin(a))));
    tick();
    roster.lead()->angle = 30;
    tick();  // the keys pressed take effect in the next tick
    EXPECT_EQ(roster.predatorLeftPush, c.left) << c.what;
    EXPECT_EQ(roster.predatorRightPush, c.right) << c.what;
    up(7);
    tick(2);
  }
  // Paused or with the lead on auto there is no joystick.
  roster.lead()->autoMode = true;
  EXPECT_FALSE(shown("Bite"));
  roster.lead()->autoMode = false;
  tap("Pause");
  EXPECT_FALSE(shown("Bite"));
}
