// The shortcut table on its own: one action per hold, retried while declined, presses on the
// first tick only, modifiers, chords sharing a latch, and the order of the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/shortcuts.h"

namespace game {
namespace {

class ShortcutsTest : public ::testing::Test {
 protected:
  platform::InputState raw;
  Input in;
  Shortcuts table;
  std::vector<std::string> fired;

  // One tick with the given keys down (all others up). The keys that go up do so first: a key
  // carries the modifiers held as it goes down.
  void tick(std::initializer_list<Key> down) {
    raw.beginTick();
    for (const bool press : {false, true})
      for (int k = 0; k < platform::kKeyCount; ++k) {
        const Key key = static_cast<Key>(k);
        const bool isDown = std::find(down.begin(), down.end(), key) != down.end();
        if (isDown == press) raw.setKey(key, isDown);
      }
    in.update(raw);
    table.update(in);
  }
};

TEST_F(ShortcutsTest, HeldKeysFireOncePerHoldAndDeclinedActionsAreRetried) {
  int declines = 2;
  table.add({Key::P}, Fires::OnHold, [&] {
    fired.push_back("P");
    return true;
  });
  table.add({Key::A}, Fires::OnHold, [&] {
    fired.push_back("A");
    return declines-- <= 0;  // not taken twice (no lead yet), then taken
  });
  table.add({Key::Escape}, Fires::OnPress, [&] {
    fired.push_back("Esc");
    return false;  // a press row fires once whatever it gives
  });
  tick({Key::P, Key::A, Key::Escape});
  tick({Key::P, Key::A, Key::Escape});
  tick({Key::P, Key::A, Key::Escape});
  tick({Key::P, Key::A, Key::Escape});
  tick({});
  tick({Key::P});
  EXPECT_EQ(fired, (std::vector<std::string>{"P", "A", "Esc", "A", "A", "P"}));
}

TEST_F(ShortcutsTest, ModifiersChordsAndOrder) {
  table.add({Key::L, Mods::NoCtrl}, Fires::OnHold, [&] { return fired.push_back("L"), true; });
  table.add({Key::L, Mods::Ctrl}, Fires::OnHold, [&] { return fired.push_back("Ctrl+L"), true; });
  table.every([&] { fired.push_back("pointer"); });
  table.add({Key::N, Mods::ShiftNoCtrl}, Fires::OnHold, [&] { return fired.push_back("Shift+N"), true; });
  table.add({{Key::ArrowUp}, {Key::Equal, Mods::NoCtrl}}, Fires::OnHold, [&] { return fired.push_back("up"), true; });
  struct Row {
    std::initializer_list<Key> keys;
    std::vector<std::string> want;
  };
  const Row rows[] = {
      {{Key::L}, {"L", "pointer"}},
      {{Key::L, Key::ControlLeft}, {"Ctrl+L", "pointer"}},  // Ctrl makes L another row
      {{}, {"pointer"}},
      {{Key::N}, {"pointer"}},  // N alone is not Shift+N
      {{Key::N, Key::ShiftRight}, {"pointer", "Shift+N"}},
      {{Key::N, Key::ShiftRight, Key::MetaLeft}, {"pointer"}},
      {{Key::Equal}, {"pointer", "up"}},
      {{Key::Equal, Key::ArrowUp}, {"pointer"}},  // the two chords share one latch
      {{Key::Equal, Key::ControlLeft}, {"pointer"}},  // Ctrl+Equal is not this row: its latch clears
      {{Key::ArrowUp}, {"pointer", "up"}},
  };
  for (const Row& r : rows) {
    fired.clear();
    tick(r.keys);
    EXPECT_EQ(fired, r.want) << "row with " << r.keys.size() << " keys, first want " << r.want.front();
  }
}

}  // namespace
}  // namespace game
