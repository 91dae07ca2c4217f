// The favourites list on a real store: clicks by list coordinates, the two-click delete, names
// edited in place (whole characters, unique names, read back equal), scrolling and its bounds.
#include <gtest/gtest.h>

#include "base/random.h"
#include "fakes/temp_dir.h"
#include "game/panels/favorites_list.h"
#include "game/records/favorites.h"
#include "platform/input.h"

namespace {

using game::FavoritesList;
using platform::Key;

class FavoritesListTest : public ::testing::Test {
 public:
  TempDir dir;
  game::FavoritesStore store;
  FavoritesList list;
  platform::InputState raw;
  game::Input in;
  int tick_ = 0;

  void SetUp() override { store.setFile(dir.path() / "favorites.json"); }
  void add(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      base::Rng rng(100 + i);
      game::Swimlet s;
      s.createRandomSwimlet(100, 100, 0, rng);
      ASSERT_NE(store.addNamed(s, names[i]), nullptr) << names[i];
    }
    list.setRows(5, 0);
  }
  // One update tick with the given keys just pressed and text typed.
  void step(std::vector<Key> keys = {}, const std::string& typed = "") {
    raw.beginTick();
    for (Key k : keys) raw.setKey(k, true);
    if (!typed.empty()) raw.addTyped(typed);
    in.update(raw);
    list.update(in, store, ++tick_, 0);
    for (Key k : keys) raw.setKey(k, false);
  }
  // A click on the panel at list coordinates (every click ends an edit and moves a pending
  // confirmation aside first).
  FavoritesList::Action click(int x, int y) {
    list.beforeClick(store);
    return list.click(store, x, y, tick_);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& f : store.list()) out.push_back(f.name);
    return out;
  }
};

TEST_F(FavoritesListTest, DeleteTakesTwoClicksInARowOnTheSameX) {
  struct Row {
    const char* what;
    std::function<void(FavoritesListTest&)> between;  // after the first click on X
    bool deleted;
  };
  const std::vector<Row> rows = {
      {"second click at once", [](FavoritesListTest&) {}, true},
      {"second click within 3 s", [](FavoritesListTest& t) { for (int i = 0; i < 170; ++i) t.step(); }, true},
      {"Escape cancels", [](FavoritesListTest& t) { t.step({Key::Escape}); }, false},
      {"3 s cancel", [](FavoritesListTest& t) { for (int i = 0; i < 181; ++i) t.step(); }, false},
      {"another click cancels", [](FavoritesListTest& t) { t.click(100, 45); }, false},
  };
  for (const Row& r : rows) {
    store.setFile(dir.path() / (std::string(r.what) + ".json"));
    while (store.count() > 0) store.remove(0);
    add({"Alpha", "Beta", "Gamma"});
    click(30, 5);  // select row 0 (its thumbnail: no name edit)
    ASSERT_EQ(list.selected(), 0) << r.what;
    click(166, 9);  // its X
    EXPECT_EQ(list.confirming(), 0) << r.what;
    r.between(*this);
    if (list.selected() != 0) click(30, 5);  // "another click" selected row 1: back to row 0
    if (std::string(r.what) == "another click cancels") EXPECT_EQ(list.confirming(), -1);
    click(166, 9);
    if (r.deleted) {
      EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "Gamma"})) << r.what;
      EXPECT_EQ(list.selected(), -1) << r.what;
    } else {
      EXPECT_EQ(store.count(), 3) << r.what;
      EXPECT_EQ(list.confirming(), 0) << r.what << ": the click asks again";
    }
  }
}

TEST_F(FavoritesListTest, RenamesStayUniqueAndWholeCharacters) {
  add({"Moss", "Zed"});
  struct Row {
    const char* what;
    std::string typed;
    std::vector<Key> end;
    std::string want;  // the row's name afterwards (the list sorts by name)
  };
  const std::vector<Row> rows = {
      {"a clash gets a number", "moss", {Key::Enter}, "moss 2"},
      {"spaces keep the old name", "   ", {Key::Enter}, "Zed"},
      {"Escape restores", "Other", {Key::Escape}, "Zed"},
  };
  for (const Row& r : rows) {
    click(100, 40 + 20);  // the name of the row "Zed" (row 1): select and edit
    ASSERT_TRUE(list.editing()) << r.what;
    for (int i = 0; i < 20; ++i) {
      raw.setKey(Key::Backspace, false);
      step({Key::Backspace});
    }
    ASSERT_EQ(list.editText(), "") << r.what;
    step({}, r.typed);
    step(r.end);
    EXPECT_FALSE(list.editing()) << r.what;
    const auto n = names();
    EXPECT_NE(std::find(n.begin(), n.end(), r.want), n.end()) << r.what;
    // Put "Zed" back for the next row.
    for (int i = 0; i < store.count(); ++i)
      if (store.list()[static_cast<std::size_t>(i)].name != "Moss") store.rename(i, "Zed");
  }
}

TEST_F(FavoritesListTest, NamesAtTheLimitInAnyScriptReadBackEqual) {
  add({"Start"});
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"two-byte letters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                           "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"four-byte letters", [] {
         std::string s;
         for (int i = 0; i < 18; ++i) s += "\xF0\x9D\x90\x80";  // mathematical bold A
         return s;
       }()},
  };
  for (const auto& [what, name] : rows) {
    click(100, 20);
    ASSERT_TRUE(list.editing());
    for (int i = 0; i < 20; ++i) {
      raw.setKey(Key::Backspace, false);
      step({Key::Backspace});
    }
    step({}, name + name);  // twice as long: the field stops at 18 characters
    ASSERT_EQ(list.editText(), name) << what;
    // Backspace removes one whole character, never a byte of one.
    raw.setKey(Key::Backspace, false);
    step({Key::Backspace});
    const std::size_t charBytes = name.size() / 18;
    EXPECT_EQ(list.editText(), name.substr(0, name.size() - charBytes)) << what;
    step({}, name.substr(name.size() - charBytes));
    step({Key::Enter});
    ASSERT_EQ(names(), std::vector<std::string>{name}) << what;
    list.close(store);  // collapsing writes the change
    game::FavoritesStore again;
    again.setFile(store.file());
    ASSERT_TRUE(again.load().ok());
    ASSERT_EQ(again.count(), 1);
    EXPECT_EQ(again.list()[0].name, name) << what;
  }
}

TEST_F(FavoritesListTest, ScrollingHalfRowsThumbAndShortLists) {
  std::vector<std::string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("Fav " + std::to_string(i));
  add(twelve);
  list.setRows(5, 20);
  EXPECT_EQ(list.visibleHeight(12), 220);  // five rows and half of the sixth
  EXPECT_EQ(list.maxScroll(12), 480 - 220);
  list.wheel(-1);
  EXPECT_EQ(list.scroll(), 26);
  EXPECT_GE(list.thumb(12).second, 16);
  list.wheel(100);
  list.clampScroll(12);
  EXPECT_EQ(list.scroll(), 0);
  list.wheel(-100);
  list.clampScroll(12);
  EXPECT_EQ(list.scroll(), 260);
  // A list shorter than its room never scrolls, whichever way the wheel turns.
  for (const double notches : {-3.0, 3.0}) {
    list.setScroll(0);
    list.wheel(notches);
    list.clampScroll(2);
    EXPECT_EQ(list.scroll(), 0) << notches;
  }
  // A click below the last row deselects.
  click(30, 5);
  EXPECT_EQ(list.selected(), 0);
  list.setScroll(0);
  while (store.count() > 2) store.remove(store.count() - 1);
  click(30, 100);
  EXPECT_EQ(list.selected(), -1);
  // The plus of a row that is not selected spawns it without selecting it.
  const auto a = click(10, 40 + 18);
  EXPECT_EQ(a.kind, FavoritesList::Action::Spawn);
  EXPECT_EQ(a.index, 1);
  EXPECT_EQ(list.selected(), -1);
}

}  // namespace
