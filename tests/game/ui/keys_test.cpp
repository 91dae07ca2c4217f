// The shortcut table and the pointer, driven through the game's update step.
#include <gtest/gtest.h>

#include "../shell/game_fixture.h"
#include "base/log.h"
#include "game/creatures/breeding.h"
#include "game/ui/input.h"

using platform::MouseButton;

class KeysTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g->layout(1280, 800);  // the panels as they start: the side panel shown
    g->speedLevel = 0;
  }
  // Holds a key for n ticks, then releases it for one.
  void tap(Key k, int n = 1) {
    press(k, true);
    tick(n);
    press(k, false);
    tick();
  }
};

TEST_F(KeysTest, PauseTogglesOncePerPress) {
  tap(Key::P, 30);
  EXPECT_TRUE(g->paused);
  tap(Key::P);
  EXPECT_FALSE(g->paused);
}

TEST_F(KeysTest, LettersWithAndWithoutControl) {
  tap(Key::L);
  EXPECT_TRUE(g->narration.namesHidden());
  EXPECT_EQ(g->statusMsg, "Names: hidden");
  press(Key::ControlLeft, true);
  tap(Key::L);
  press(Key::ControlLeft, false);
  EXPECT_TRUE(g->narration.namesHidden());  // Ctrl+L loads instead

  g->world.pond.carryingCapacity = 140;
  tap(Key::Equal);
  EXPECT_EQ(g->world.pond.carryingCapacity, 150);
  tap(Key::Equal);  // at the top: nothing changes
  EXPECT_EQ(g->world.pond.carryingCapacity, 150);
  press(Key::ControlRight, true);
  tap(Key::Equal);
  press(Key::ControlRight, false);
  EXPECT_EQ(g->textSize, 2);
  EXPECT_EQ(g->world.pond.carryingCapacity, 150);

  g->world.pond.carryingCapacity = 15;
  tap(Key::ArrowDown);
  EXPECT_EQ(g->world.pond.carryingCapacity, 10);
  tap(Key::Minus);
  EXPECT_EQ(g->world.pond.carryingCapacity, 10);
  tap(Key::C);
  EXPECT_EQ(g->statusMsg, "Chatter: Off");
  tap(Key::T);
  EXPECT_EQ(g->statusMsg, "Paint mode: On");
}

TEST_F(KeysTest, IOpensTheHowToPageAndIClosesIt) {
  // The key that opens the box is not read again by the box in the same tick.
  tap(Key::I, 5);
  ASSERT_TRUE(g->about.isOpen());
  EXPECT_EQ(g->about.page(), 0);
  tick(10);
  EXPECT_TRUE(g->about.isOpen());
  tap(Key::I);
  EXPECT_FALSE(g->about.isOpen());
  // The touch menu's "How to play" presses the same key, virtually.
  g->in.pressKey({Key::I});
  tick(5);
  EXPECT_TRUE(g->about.isOpen());
  g->in.pressKey({Key::I});
  tick(5);
  EXPECT_FALSE(g->about.isOpen());
  // Ctrl+I is not the help.
  press(Key::ControlLeft, true);
  tap(Key::I);
  press(Key::ControlLeft, false);
  tick();
  EXPECT_FALSE(g->about.isOpen());
}

TEST_F(KeysTest, AChordSentAtOnceKeepsItsModifier) {
  // A macro pad (or xdotool key ctrl+s) sends modifier down, key down, key up, modifier up at
  // once. The window holds the key's release for a tick (a tap is seen held once), but the
  // modifier, down since an earlier tick, is up by then: the key carries the modifiers held as
  // it went down.
  struct Case {
    const char* what;
    Key mod, key;
    std::function<bool()> done;
  };
  const std::vector<Case> cases = {
      {"Ctrl+S saves", Key::ControlLeft, Key::S, [&] { return g->statusMsg == "Game saved"; }},
      {"Ctrl+L loads, names stay", Key::ControlRight, Key::L,
       [&] { return g->statusMsg == "Game loaded" && !g->narration.namesHidden(); }},
      {"Cmd+S saves", Key::MetaLeft, Key::S, [&] { return g->statusMsg == "Game saved"; }},
      {"Shift+N asks for a new world", Key::ShiftLeft, Key::N, [&] { return g->prompt.isOpen(); }},
  };
  for (const Case& c : cases) {
    g->setStatus("");
    press(c.mod, true);
    tick();
    press(c.key, true);
    press(c.mod, false);
    tick();
    press(c.key, false);
    tick();
    untilLoaded();
    EXPECT_TRUE(c.done()) << c.what << ": status \"" << g->statusMsg << "\"";
  }
  tap(Key::N);  // keep this world
  EXPECT_FALSE(g->prompt.isOpen());
}

TEST_F(KeysTest, SpeedStopsAtBothEnds) {
  tap(Key::ArrowLeft);
  EXPECT_EQ(g->speedLevel, 0);
  for (int i = 0; i < 12; ++i) tap(Key::ArrowRight);
  EXPECT_EQ(g->speedLevel, 10);
}

TEST_F(KeysTest, ShiftNOpensThePromptAndEscapeLeavesFullscreen) {
  press(Key::ShiftLeft, true);
  tap(Key::N);
  press(Key::ShiftLeft, false);
  EXPECT_TRUE(g->prompt.isOpen());
  press(Key::Y, true);
  tick();
  press(Key::Y, false);
  EXPECT_EQ(g->statusMsg, "New world");

  host.fullscreen = false;
  tap(Key::F11);
  EXPECT_TRUE(host.fullscreen);
  tap(Key::Escape);
  EXPECT_FALSE(host.fullscreen);
}

TEST_F(KeysTest, ClickAddsASwimletAndRightClickDropsFood) {
  const int before = game::livingCount(g->world.pond);
  mouse(600, 400);
  button(MouseButton::Left, true);
  tick(5);  // held: one creature, not five
  button(MouseButton::Left, false);
  tick();
  EXPECT_EQ(game::livingCount(g->world.pond), before + 1);
  const auto sprouts = g->world.pond.foodSprouts.size();
  button(MouseButton::Right, true);
  tick();
  button(MouseButton::Right, false);
  tick();
  EXPECT_EQ(g->world.pond.foodSprouts.size(), sprouts + 1);
}

TEST_F(KeysTest, ClicksReachTheRightEdgeOfThePondOnlyWithThePanelHidden) {
  // The strip the side panel covers takes clicks like the rest of the pond once H hid it.
  for (const bool hidden : {false, true}) {
    g->sidePanel.panelHidden = hidden;
    tick(15);  // the slide ends
    for (const int x : {1075, 1270}) {
      g->frameCounter = 0;  // no simulation step (and no birth) during the click
      const int before = game::livingCount(g->world.pond);
      mouse(x, 400);
      button(MouseButton::Left, true);
      tick();
      button(MouseButton::Left, false);
      tick();
      EXPECT_EQ(game::livingCount(g->world.pond), before + (hidden ? 1 : 0)) << x << " hidden " << hidden;
    }
  }
}

TEST_F(KeysTest, PaintModeAddsEveryTickAndFoodTwentyPixelsApart) {
  tap(Key::T);
  const int before = game::livingCount(g->world.pond);
  mouse(600, 400);
  button(MouseButton::Left, true);
  tick(3);
  button(MouseButton::Left, false);
  tick();
  EXPECT_EQ(game::livingCount(g->world.pond), before + 3);

  const auto sprouts = g->world.pond.foodSprouts.size();
  mouse(300, 300);
  button(MouseButton::Right, true);
  tick();  // the press plants
  for (int x = 305; x <= 340; x += 5) {
    mouse(x, 300);
    tick();
  }
  button(MouseButton::Right, false);
  tick();
  EXPECT_EQ(g->world.pond.foodSprouts.size(), sprouts + 3);  // at 300, 320 and 340, none between
}

TEST_F(KeysTest, IslandModeWhilePausedDoesNothing) {
  g->setPaused(true);
  const int before = game::livingCount(g->world.pond);
  press(Key::D, true);
  mouse(600, 400);
  button(MouseButton::Left, true);
  tick();
  button(MouseButton::Left, false);
  press(Key::D, false);
  tick();
  g->setPaused(false);
  tick();
  EXPECT_EQ(game::livingCount(g->world.pond), before);
}

TEST(Input, VirtualKeysLastOneTickAfterThePress) {
  game::Input in;
  platform::InputState raw;
  in.pressKey({Key::B});
  EXPECT_FALSE(in.held(Key::B));
  raw.beginTick();
  in.update(raw);
  EXPECT_TRUE(in.held(Key::B));
  EXPECT_TRUE(in.justPressed(Key::B));
  raw.beginTick();
  in.update(raw);
  EXPECT_FALSE(in.held(Key::B));
}

TEST(Input, AFingerLandingAsThePointersFingerLiftsIsANewPress) {
  // Within one tick the pointer's finger lifts and another lands: a press where the new one
  // is, so that a tap or drag starts there instead of the old gesture jumping to it. A finger
  // that was already down when the pointer's lifted takes over without a new press.
  game::Input in;
  platform::InputState raw;
  auto tick = [&] {
    raw.beginTick();
    in.update(raw);
  };
  raw.touchDown(1, 100, 100);
  tick();
  EXPECT_TRUE(in.primaryJustPressed());
  tick();
  EXPECT_FALSE(in.primaryJustPressed());
  raw.touchUp(1);
  raw.touchDown(2, 600, 400);
  tick();
  EXPECT_TRUE(in.primaryJustPressed());
  EXPECT_EQ(in.cursor(), std::make_pair(600, 400));
  EXPECT_EQ(in.finger, 2);
  tick();
  EXPECT_FALSE(in.primaryJustPressed());

  raw.touchDown(3, 700, 500);  // a second finger, down for a while
  tick();
  EXPECT_EQ(in.finger, 2);
  raw.touchUp(2);
  tick();
  EXPECT_EQ(in.finger, 3);
  EXPECT_TRUE(in.down[0]);
  EXPECT_FALSE(in.primaryJustPressed());
}

TEST(Input, TouchDrivesThePointerUnlessAControlOwnsIt) {
  game::Input in;
  platform::InputState raw;
  auto claim = [](const game::TouchPoint& t) { return t.y > 700; };  // a bar along the bottom
  raw.touchDown(1, 100, 750);
  raw.beginTick();
  in.update(raw, claim);
  EXPECT_TRUE(in.usingTouch());
  EXPECT_FALSE(in.down[0]);
  raw.touchMove(1, 300, 300);  // slides into the pond: still the control's
  raw.beginTick();
  in.update(raw, claim);
  EXPECT_FALSE(in.down[0]);
  raw.touchDown(2, 50, 60);
  raw.beginTick();
  in.update(raw, claim);
  EXPECT_TRUE(in.down[0]);
  EXPECT_EQ(in.cursor(), std::make_pair(50, 60));
  raw.touchUp(1);
  raw.touchUp(2);
  // After the fingers lift, the mouse reads idle until it moves.
  raw.setMouseButton(platform::MouseButton::Left, true);
  raw.beginTick();
  in.update(raw, claim);
  EXPECT_FALSE(in.down[0]);
  EXPECT_TRUE(in.usingTouch());
  raw.setMouse(5, 5);
  raw.beginTick();
  in.update(raw, claim);
  EXPECT_FALSE(in.usingTouch());
  EXPECT_TRUE(in.down[0]);
}
