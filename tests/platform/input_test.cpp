#include <gtest/gtest.h>

#include "platform/input.h"

namespace platform {
namespace {

TEST(Input, KeysCountTicksAndReportEdgesOnce) {
  InputState in;
  in.beginTick();
  in.setKey(Key::A, true);
  EXPECT_TRUE(in.held(Key::A));
  EXPECT_TRUE(in.justPressed(Key::A));
  EXPECT_EQ(in.holdTicks(Key::A), 1);
  in.setKey(Key::A, true);  // auto-repeat changes nothing
  EXPECT_EQ(in.holdTicks(Key::A), 1);
  for (int t = 2; t <= 4; ++t) {
    in.beginTick();
    EXPECT_EQ(in.holdTicks(Key::A), t);
    EXPECT_FALSE(in.justPressed(Key::A));
  }
  in.beginTick();
  in.setKey(Key::A, false);
  EXPECT_FALSE(in.held(Key::A));
  EXPECT_TRUE(in.justReleased(Key::A));
  EXPECT_EQ(in.holdTicks(Key::A), 0);
  in.beginTick();
  EXPECT_FALSE(in.justReleased(Key::A));
  in.setKey(Key::B, false);  // releasing a key that is up is no release
  EXPECT_FALSE(in.justReleased(Key::B));

  // Mouse buttons follow the same rules.
  in.setMouseButton(MouseButton::Right, true);
  EXPECT_TRUE(in.mouseJustPressed(MouseButton::Right));
  in.beginTick();
  EXPECT_TRUE(in.mouseHeld(MouseButton::Right));
  EXPECT_FALSE(in.mouseJustPressed(MouseButton::Right));
  in.setMouseButton(MouseButton::Right, false);
  EXPECT_TRUE(in.mouseJustReleased(MouseButton::Right));
}

TEST(Input, PerTickValuesReset) {
  InputState in;
  in.beginTick();
  in.addTyped("ab");
  in.addTyped("\xc3\xa9");
  in.addWheel(0, 1.5);
  in.addWheel(0, 1);
  in.setMouse(10, 20);
  in.touchDown(7, 1, 2);
  in.touchDown(9, 3, 4);
  EXPECT_EQ(in.typed(), "ab\xc3\xa9");
  EXPECT_DOUBLE_EQ(in.wheelY(), 2.5);
  EXPECT_EQ(in.justPressedTouches().size(), 2u);
  in.beginTick();
  EXPECT_EQ(in.typed(), "");
  EXPECT_DOUBLE_EQ(in.wheelY(), 0);
  EXPECT_EQ(in.mouseX(), 10);  // the position stays
  EXPECT_TRUE(in.justPressedTouches().empty());
  in.touchMove(9, 30, 40);
  in.touchUp(7);
  in.touchUp(8);  // unknown touch: ignored
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].x, 30);
  EXPECT_EQ(in.justReleasedTouches(), std::vector<std::int64_t>{7});
}

}  // namespace
}  // namespace platform
