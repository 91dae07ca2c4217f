// Unattended mode in a whole game without a window: nature answers an extinction a minute
// later only with -auto, and -auto outlives a new world.
#include <gtest/gtest.h>

#include "../shell/game_fixture.h"
#include "game/creatures/breeding.h"
#include "game/creatures/swimlet.h"
#include "game/shell/startup_hooks.h"

namespace {

class UnattendedGame : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g->layout(1280, 800);
    g->speedLevel = 0;
  }
  void killAll() {
    game::Pond& pond = g->world.pond;
    for (int i = 0; i < pond.numRozirozu; ++i)
      if (auto& s = pond.rozirozu[static_cast<std::size_t>(i)]) s->isAlive = false;
  }
  void newWorldByKeys() {
    press(Key::ShiftLeft, true);
    press(Key::N, true);
    tick();
    press(Key::N, false);
    press(Key::ShiftLeft, false);
    tick();
    ASSERT_TRUE(g->prompt.isOpen());
    press(Key::Y, true);
    tick();
    press(Key::Y, false);
    tick();
    ASSERT_EQ(g->statusMsg, "New world");
  }
};

}  // namespace

TEST_F(UnattendedGame, AnExtinctPondIsRescuedAMinuteLaterOnlyInUnattendedModeEvenAfterANewWorld) {
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "-auto" : "attended");
    if (unattended) game::enableAutoMode(*g);
    newWorldByKeys();  // a new run keeps unattended mode
    killAll();
    tick(3500);  // under a minute of alarm: nothing yet
    EXPECT_EQ(game::livingCount(g->world.pond), 0);
    EXPECT_EQ(g->alarms.swimletAlarm(), game::SwimletAlarm::Extinct);
    tick(500);
    EXPECT_EQ(g->autoRescues(), unattended ? 1 : 0);
    EXPECT_EQ(game::livingCount(g->world.pond) > 0, unattended);
    // The statistics line counts the alarm and the rescue (fields 8 and 9).
    const std::string line = g->runStatsLine();
    EXPECT_EQ(line.substr(line.rfind(',')), unattended ? ",1" : ",0") << line;
  }
}
