// The designer's model: tools and their placing rule, steps and bounds, warnings, the favourite
// kept by identity, saving and updating (also when the file cannot be written), names in any
// script, placing copies, and the round trip of designed values through the creature's file form.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "base/random.h"
#include "fakes/log_capture.h"
#include "fakes/temp_dir.h"
#include "game/creatures/breeding.h"
#include "game/designer/designer.h"
#include "game/designer/editor.h"

namespace game {
namespace {

// An editor on a pond and a favourites store in a fresh folder, with the status line and the
// pause recorded.
struct Bench {
  TempDir dir;
  Pond pond;
  FavoritesStore store;
  // The initializer uses pond and store, so both must stay declared above editor; members are
  // built in declaration order.
  Editor editor{pond, store, 7};
  std::vector<std::string> statuses;
  bool paused = false;
  SwimletPtr hovered;

  // The callbacks capture this, so a Bench has to stay where it was built: a copy's hooks would
  // still write to the statuses and paused of the first one. The store and the editor report into
  // the same list, in the order the messages arrive.
  Bench() {
    pond.worldWidth = 1280;
    pond.worldHeight = 800;
    store.setFile(dir / "favorites.json");
    store.events.setStatus = [this](const std::string& t) { statuses.push_back(t); };
    editor.hooks.setStatus = [this](const std::string& t) { statuses.push_back(t); };
    editor.hooks.paused = [this] { return paused; };
    editor.hooks.setPaused = [this](bool p) { paused = p; };
    editor.hooks.hovered = [this] { return hovered; };
  }
  // An empty string stands for "nothing reported yet", which keeps back() away from an empty
  // vector.
  std::string lastStatus() const { return statuses.empty() ? std::string() : statuses.back(); }
  // A design with one cell of each given type, in the given slots.
  void build(std::initializer_list<std::pair<int, int>> cells) {
    // A design that is already open is kept, so a test can open a favourite first and then use
    // build to add cells to it. With a closed editor the cells go onto a blank design.
    if (!editor.isOpen()) editor.open(nullptr);
    for (auto [slot, type] : cells) {
      // Cells go in through the tool, under the same placing rule as in use. The returned text is
      // dropped, so a refused cell goes unnoticed here. Afterwards the last type is still the
      // tool, and the last cell placed is the selected one.
      editor.tool = type;
      editor.applyTool(slot);
    }
  }
  // Puts a folder where the favourites file goes: every write fails.
  void blockFile() {
    // The file has to go first, since a folder cannot be made where a regular file stands.
    // Removing nothing is no error, so this also works before the first save. The folder stays
    // empty, so a test can lift the block with a plain remove.
    std::filesystem::remove(store.file());
    std::filesystem::create_directories(store.file());
  }
};

// The same seed and growth give the same creature again. The growth argument counts calls of
// breedCell at random grid places, not cells gained, and uses the same generator that made the
// body.
Swimlet randomSwimlet(std::uint64_t seed, int growth = 0) {
  base::Rng rng(seed);
  Swimlet s;
  s.createRandomSwimlet(100, 100, 0, rng);
  for (int i = 0; i < growth; ++i) breedCell(s, rng.random(kGridCols), rng.random(kGridRows), rng);
  return s;
}

TEST(Editor, ToolsFollowThePlacingRule) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> before;  // (slot, type) built first
    int tool, slot;
    std::string wantText;
    int wantType;  // in the slot afterwards; -1 empty
    int wantSelected;
    bool wantDirty;
  };
  // Slots count row by row, 20 to a row: slot 0 is the corner, slot 150 is row 7, column 10, and
  // 280 is the first index past the grid. A refusal and a slot outside the grid leave the design
  // clean, and so does using the type the cell already has, though that does select it.
  const std::vector<Case> cases = {
      {"breeder outside the ring refused", {}, kBreeder, 0, std::string(kBreederOutsideRing), -1, -1, false},
      {"breeder in a ringed cell", {}, kBreeder, 150, "", kBreeder, 150, true},
      {"same type only selects", {{10, kLeg}}, kLeg, 10, "", kLeg, 10, false},
      {"another type turns the cell", {{10, kEye}}, kMouth, 10, "", kMouth, 10, true},
      {"erasing the selected cell", {{10, kEye}}, kEraseTool, 10, "", -1, -1, true},
      {"outside the grid", {}, kLeg, 280, "", -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.editor.open(nullptr);
    for (auto [slot, type] : c.before) {
      b.editor.tool = type;
      b.editor.applyTool(slot);
    }
    // Building the starting cells has itself marked the design, so dirty is cleared and a full
    // copy is taken here. What is checked below then comes from the single applyTool call.
    const Swimlet before = *b.editor.design();
    b.editor.dirty = false;
    b.editor.tool = c.tool;
    EXPECT_EQ(b.editor.applyTool(c.slot), c.wantText);
    const Cell* cell = b.editor.design()->cellAt(c.slot);
    EXPECT_EQ(cell ? cell->cellType : -1, c.wantType);
    EXPECT_EQ(b.editor.selected, c.wantSelected);
    EXPECT_EQ(b.editor.dirty, c.wantDirty);
    if (c.wantType >= 0 && before.cellAt(c.slot)) {
      // The expected cell is the old one with just its type swapped, so a tool that rebuilt the
      // cell from defaults would fail on its colour, size or leg values. Slots that were empty
      // before have nothing to compare and are skipped.
      Cell kept = *before.cellAt(c.slot);
      kept.cellType = c.wantType;
      EXPECT_EQ(*cell, kept);  // every other setting stays
    }
  }
}

TEST(Editor, NewCellsTakeTheDesignsColourAndSizeFullGrown) {
  Bench b;
  b.build({{150, kMouth}});
  // A copy, because the cell in the design is changed a few lines further down.
  const Cell first = *b.editor.design()->cellAt(150);
  EXPECT_EQ(first.cellColor, designPalette()[0]);
  EXPECT_EQ(first.size, first.maxSize);
  // The one existing cell is the only place the next cell can take its looks from. Its size is
  // left alone while maxSize becomes 17, so a new cell of size 17 must have got it from the
  // maximum and not from its neighbour's present size.
  b.editor.design()->cellAt(150)->cellColor = designPalette()[5];
  b.editor.design()->cellAt(150)->maxSize = 17;
  b.build({{10, kLeg}});
  const Cell* leg = b.editor.design()->cellAt(10);
  EXPECT_EQ(leg->cellColor, designPalette()[5]);
  EXPECT_EQ(leg->maxSize, 17);
  EXPECT_EQ(leg->size, 17);
  EXPECT_EQ(leg->legAngle, 0);
}

TEST(Editor, StepsLandOnTheirGridWithinBounds) {
  struct Case {
    double v, step, lo, hi, want;
  };
  // A step goes to the next multiple of the step size and does not simply add it: 12.4 up by 1
  // gives 13, not 13.4, and 0.7 goes to 1.0 or back to 0.5. The result is then held in the bounds,
  // so 68 up by 5 gives 70 and 20 stays at 20.
  const std::vector<Case> cases = {
      {20, 1, 5, 20, 20}, {5, -1, 5, 20, 5},      {0.7, 0.5, 0.5, 8, 1.0}, {0.7, -0.5, 0.5, 8, 0.5},
      {12.4, 1, 5, 20, 13}, {68, 5, 10, 70, 70}, {1, -1, 1, 20, 1},      {0, 1, 0, 20, 1},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(stepValue(c.v, c.step, c.lo, c.hi), c.want) << c.v << " " << c.step;
  // Angles move by 15 degrees and wrap instead of stopping: 350 + 15 = 365 becomes 5, and 0 - 15
  // becomes 345. Unlike stepValue, the step does not snap to a multiple of 15, or 350 would go to
  // 0.
  EXPECT_DOUBLE_EQ(stepAngle(350, +1), 5);
  EXPECT_DOUBLE_EQ(stepAngle(0, -1), 345);
  // Strengths move in tenths from 0 to 1 and stop at the ends, so 0.95 up gives 1 and 0.04 down
  // gives 0.
  EXPECT_DOUBLE_EQ(stepStrength(0.95, +1), 1);
  EXPECT_DOUBLE_EQ(stepStrength(0.04, -1), 0);
  EXPECT_DOUBLE_EQ(stepStrength(0.3, +1), 0.4);
  // The colour is found in the palette by its value, here as the entry at index 0. The palette is
  // a ring of 14: before index 0 comes 13, and after 13 comes 0.
  EXPECT_EQ(cycleColor(Rgba{228, 90, 92, 255}, +1), designPalette()[1]);
  EXPECT_EQ(cycleColor(designPalette()[0], -1), designPalette()[13]);
  EXPECT_EQ(cycleColor(designPalette()[13], +1), designPalette()[0]);
  EXPECT_EQ(designPalette()[7], (Rgba{91, 160, 229, 255}));
}

TEST(Editor, WarningsJudgeTheDesign) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> cells;
    std::vector<std::string> want;
  };
  // The lists are compared whole, so the order of the warnings counts as well as their text. A
  // blank design gets one line instead of a list of missing parts. A brain makes breeding
  // possible, so its case drops "Can't breed" but then reports the missing ringed cells, slot 10
  // being outside the ring.
  const std::vector<Case> cases = {
      {"blank", {}, {"Empty: place a cell to start"}},
      {"one mouth",
       {{150, kMouth}},
       {"No legs: can't move", "No eyes: finds food only by chance", "Can't breed (no brain, breeding off)",
        "No breeders: won't grow"}},
      {"only a brain",
       {{10, kBrain}},
       {"No mouth: can't eat", "No legs: can't move", "No eyes: finds food only by chance",
        "No ringed cells: no children", "No breeders: won't grow"}},
      {"complete", {{150, kMouth}, {151, kLeg}, {129, kEye}, {130, kBrain}, {131, kBreeder}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.editor.open(nullptr);
    for (auto [slot, type] : c.cells) {
      b.editor.tool = type;
      b.editor.applyTool(slot);
    }
    EXPECT_EQ(b.editor.warnings(), c.want);
  }
}

TEST(Editor, OpeningPausesAndClosingRestoresThePause) {
  // Both starting states are needed: an editor that always resumed on closing would pass the
  // running case and fail the paused one.
  for (const bool wasPaused : {false, true}) {
    Bench b;
    b.paused = wasPaused;
    // Nothing is hovered here, so the editor opens on a blank design even when the pond was
    // already paused.
    b.editor.toggle();
    ASSERT_TRUE(b.editor.isOpen());
    EXPECT_EQ(b.editor.cellCount(), 0);
    EXPECT_TRUE(b.paused);
    b.editor.open(nullptr);  // "Blank" keeps the remembered state
    // By now the pond is paused by the editor itself. Had the second open noted the pause state
    // again, it would have stored true, and closing would leave a running pond stopped.
    b.editor.toggle();
    EXPECT_FALSE(b.editor.isOpen());
    EXPECT_EQ(b.paused, wasPaused);
  }
  // Paused with a creature under the pointer: the design is a copy of it.
  Bench b;
  b.paused = true;
  b.hovered = std::make_shared<Swimlet>(randomSwimlet(3));
  b.hovered->name = "Pebble";
  b.editor.toggle();
  EXPECT_EQ(b.editor.cellCount(), b.hovered->cellCount());
  EXPECT_EQ(b.editor.design()->name, "Pebble");
  // A different address shows that editing the design cannot reach the creature in the pond.
  EXPECT_NE(b.editor.design(), b.hovered.get());
}

TEST(Editor, EscapeStopsPlacingThenNamingThenCloses) {
  Bench b;
  // With the editor closed there is nothing to cancel, and the false result tells the caller so.
  EXPECT_FALSE(b.editor.escape());
  b.build({{150, kMouth}});
  // Placing and name editing are both on at once, so the three presses below show the order: each
  // one ends a single state and leaves the later ones for the next press.
  b.editor.placing = true;
  b.editor.startNameEdit();
  EXPECT_TRUE(b.editor.escape());
  EXPECT_FALSE(b.editor.placing);
  EXPECT_EQ(b.lastStatus(), "Placing cancelled");
  EXPECT_TRUE(b.editor.escape());
  EXPECT_FALSE(b.editor.editingName());
  EXPECT_TRUE(b.editor.isOpen());
  EXPECT_TRUE(b.editor.escape());
  EXPECT_FALSE(b.editor.isOpen());
}

TEST(Editor, PlacedCopiesAreFullGrownNewFamiliesCentredWhereAsked) {
  Bench b;
  b.build({{150, kMouth}, {151, kLeg}, {129, kEye}});
  b.editor.design()->name = "Dart";
  // The design is shrunk by hand so that full-grown copies can be told from a plain copy of its
  // present sizes.
  for (Cell& c : b.editor.design()->cells()) c.size = 3;
  ASSERT_TRUE(b.editor.placeDesign(400, 300));
  EXPECT_EQ(b.lastStatus(), "Added your swimlet");
  ASSERT_EQ(b.pond.numRozirozu, 1);
  const Swimlet& s = *b.pond.rozirozu[0];
  EXPECT_NEAR(s.cx, 400, 1e-9);
  EXPECT_NEAR(s.cy, 300, 1e-9);
  // The design's name travels in cardName, while the placed creature's own name stays empty.
  EXPECT_EQ(s.cardName, "Dart");
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(s.generation, 1);
  for (const Cell& c : s.cells()) EXPECT_EQ(c.size, c.maxSize);
  EXPECT_EQ(b.editor.design()->cellAt(150)->size, 3);  // the design itself is untouched
}

TEST(Editor, AFullPondRefusesAndKeepsPlacing) {
  Bench b;
  // Every slot is filled with a living creature, so the first click below finds no room.
  for (int i = 0; i < kSwimletSlots; ++i) ASSERT_TRUE(addSwimletAt(b.pond, 100, 100));
  SwimletPainter painter;
  Designer d;
  // Designer makes its own editor, used here in place of the Bench's. It gets the Bench's hooks,
  // so its messages still arrive in b.statuses. The painter is declared before d and therefore
  // outlives it.
  d.connect(b.pond, b.store, 1, b.editor.hooks, {}, painter);
  Editor& e = *d.editor();
  e.open(nullptr);
  e.tool = kMouth;
  e.applyTool(150);
  e.placing = true;
  e.slide = 1;
  d.click(900, 300);
  EXPECT_EQ(b.lastStatus(), std::string(kNoRoom));
  EXPECT_TRUE(e.placing);
  EXPECT_FALSE(e.placedHeld);
  // A dead creature's slot is taken by a new record; the dead one is left to whoever holds it.
  SwimletPtr dead = b.pond.rozirozu[5];
  // The local pointer shares ownership, so the dead record lives on after its slot is refilled.
  // That makes the address comparison below meaningful: the new record cannot sit at the same
  // address, and isAlive can still be read.
  dead->isAlive = false;
  d.click(900, 300);
  EXPECT_FALSE(e.placing);
  EXPECT_TRUE(e.placedHeld);
  EXPECT_NE(b.pond.rozirozu[5], dead);
  EXPECT_FALSE(dead->isAlive);
}

TEST(Editor, TheFavouriteIsKeptByIdentity) {
  Bench b;
  // The letter's character code is the seed (65, 66, 67), which gives three different creatures
  // that repeat from run to run.
  for (const char* n : {"A", "B", "C"}) ASSERT_NE(b.store.addNamed(randomSwimlet(static_cast<std::uint64_t>(n[0])), n), nullptr);
  // Positions shift when an entry is renamed or removed, so the index is looked up afresh for each
  // use. The result is -1 when no entry has the name.
  auto indexOf = [&](const std::string& name) {
    for (int i = 0; i < b.store.count(); ++i)
      if (b.store.list()[static_cast<std::size_t>(i)].name == name) return i;
    return -1;
  };
  // The second argument ties the design to its entry in the store. B is at index 1 at this moment,
  // and that position is about to become wrong.
  b.editor.open(b.store.list()[1].swimlet.get(), &b.store.list()[1]);
  ASSERT_EQ(b.editor.design()->name, "B");
  b.store.rename(indexOf("A"), "Z");  // the order flips: B, C, Z
  ASSERT_EQ(indexOf("B"), 0);
  // This leaves B, Z. An editor that had remembered index 1 would now write the design over Z.
  b.store.remove(indexOf("C"));
  std::map<std::string, std::string> before;
  // Each creature is kept as its JSON text, so one comparison per entry covers every value that is
  // written to the file.
  for (const Favorite& f : b.store.list()) before[f.name] = base::toIndentedJson(toJson(*f.swimlet));
  // The editor is already open, so this adds a leg to B's design. The change has to show up in B
  // alone.
  b.build({{3, kLeg}});
  ASSERT_TRUE(b.editor.canUpdate());
  b.editor.updateFavorite();
  EXPECT_FALSE(b.editor.dirty);
  ASSERT_EQ(b.store.count(), 2);
  for (const Favorite& f : b.store.list()) {
    const bool same = before[f.name] == base::toIndentedJson(toJson(*f.swimlet));
    EXPECT_EQ(same, f.name != "B") << f.name;
  }
  EXPECT_TRUE(b.store.list()[static_cast<std::size_t>(indexOf("B"))].swimlet->hasCell(3));
  // With its favourite gone the design has nothing to update. The call below must then do nothing,
  // and must not fall back on the entry that has taken B's place; the missing cell 3 in Z proves
  // it.
  b.store.remove(indexOf("B"));
  EXPECT_FALSE(b.editor.canUpdate());
  b.editor.updateFavorite();
  ASSERT_EQ(b.store.count(), 1);
  EXPECT_FALSE(b.store.list()[0].swimlet->hasCell(3));
}

TEST(Editor, AFavouritesNameInAnyScriptSurvivesUpdate) {
  Bench b;
  // The letters are written as UTF-8 bytes, so the source file's encoding does not matter. The
  // space ends the escape before it; a hex digit in that place would be read as part of the
  // escape.
  const std::string name = "Caf\xc3\xa9 \xce\xa9";  // Café Ω
  ASSERT_NE(b.store.addNamed(randomSwimlet(4), name), nullptr);
  b.editor.open(b.store.list()[0].swimlet.get(), &b.store.list()[0]);
  EXPECT_EQ(b.editor.design()->name, name);
  b.build({{3, kLeg}});
  // The name has to come through byte for byte in three places: the stored entry, the open design
  // and the status line.
  b.editor.updateFavorite();
  ASSERT_EQ(b.store.count(), 1);
  EXPECT_EQ(b.store.list()[0].name, name);
  EXPECT_EQ(b.editor.design()->name, name);
  EXPECT_EQ(b.lastStatus(), "Updated " + name);
}

TEST(Editor, AFailedWriteKeepsTheDesignAndTheStoreUnsaved) {
  fakes::LogCapture log;
  {
    SCOPED_TRACE("save new");
    Bench b;
    b.build({{150, kMouth}});
    // The editor is opened and filled first, so the save below is the step that meets the blocked
    // file.
    b.blockFile();
    b.editor.saveDesign();
    EXPECT_EQ(b.lastStatus(), "Saving favorites failed!");
    EXPECT_TRUE(b.editor.dirty);
    // The new favourite is in the store's list though it is not on disk. Both dirty marks stay
    // set: the editor's because the design is not saved, the store's so that a later saveIfDirty
    // writes it.
    EXPECT_TRUE(b.store.dirty());
    ASSERT_EQ(b.store.count(), 1);
    // The favourite is written at the next save point once the file can be written.
    std::filesystem::remove(b.store.file());
    b.store.saveIfDirty();
    EXPECT_FALSE(b.store.dirty());
    EXPECT_NE(readFile(b.store.file()).find("\"favorites\""), std::string::npos);
  }
  {
    SCOPED_TRACE("update");
    Bench b;
    // Reed is added before the file is blocked, so the update is the write that fails.
    ASSERT_NE(b.store.addNamed(randomSwimlet(5), "Reed"), nullptr);
    b.editor.open(b.store.list()[0].swimlet.get(), &b.store.list()[0]);
    b.build({{3, kLeg}});
    b.blockFile();
    // The capture covers both halves of this test, so earlier failures may already be in it. The
    // count is compared with its value just before the update.
    const int logged = log.count("Error saving favorites:");
    b.editor.updateFavorite();
    EXPECT_EQ(log.count("Error saving favorites:"), logged + 1);
    EXPECT_EQ(b.lastStatus(), "Saving favorites failed!");
    EXPECT_TRUE(b.editor.dirty);
    EXPECT_TRUE(b.store.dirty());
    std::filesystem::remove(b.store.file());
    b.store.saveIfDirty();
    // A second store reads the file back, which shows that the leg reached the disk and is not
    // just in the first store's memory.
    FavoritesStore again;
    again.setFile(b.store.file());
    ASSERT_TRUE(again.load().ok());
    ASSERT_EQ(again.count(), 1);
    EXPECT_TRUE(again.list()[0].swimlet->hasCell(3));
  }
}

TEST(Editor, SavedDesignsAreFullGrownInTheirColour) {
  Bench b;
  b.build({{150, kMouth}, {151, kLeg}});
  // The cells are recoloured and shrunk directly, behind the tools. Saving has to keep the colour
  // but bring each size back to its maximum.
  for (Cell& c : b.editor.design()->cells()) {
    c.cellColor = designPalette()[8];
    c.size = 2;
  }
  b.editor.design()->name = "Kite";
  b.editor.saveDesign();
  EXPECT_FALSE(b.editor.dirty);
  ASSERT_EQ(b.store.count(), 1);
  const Favorite& f = b.store.list()[0];
  EXPECT_EQ(f.name, "Kite");
  // After a save the design is tied to the new entry, just as if it had been opened from it. The
  // pointer and the reference must name the same element, not an equal copy.
  EXPECT_EQ(b.editor.favorite(), &f);
  EXPECT_EQ(f.swimlet->cellCount(), 2);
  for (const Cell& c : f.swimlet->cells()) {
    EXPECT_EQ(c.size, c.maxSize);
    EXPECT_EQ(c.cellColor, designPalette()[8]);
  }
}

TEST(Editor, TypedNamesStopAt18CharactersAndActOnNothingElse) {
  Bench b;
  b.editor.open(nullptr);
  // Starting from an empty name, what is checked below is the typed text alone.
  b.editor.design()->name.clear();
  b.editor.startNameEdit();
  platform::InputState raw;
  Input in;
  for (const char* typed : {"Eep", "Bd", "abcdefghijklmnopqrstuvwxyz"}) {
    // A new tick starts before each piece of text, so typed characters are not delivered twice.
    // The raw state is then turned into this tick's Input, which is what typeName reads.
    raw.beginTick();
    raw.addTyped(typed);
    in.update(raw);
    b.editor.typeName(in);
  }
  // The first two pieces use 5 of the 18 places, so 13 letters of the third fit, a to m. A piece
  // that is too long is cut at the limit, not refused, and editing stays on.
  EXPECT_EQ(b.editor.design()->name, "EepBdabcdefghijklm");
  EXPECT_TRUE(b.editor.dirty);
  EXPECT_TRUE(b.editor.editingName());
  raw.beginTick();
  raw.setKey(platform::Key::Enter, true);
  in.update(raw);
  b.editor.typeName(in);
  EXPECT_FALSE(b.editor.editingName());
}

TEST(Editor, TheNameFieldTakesWhatAFavouritesNameKeeps) {
  Bench b;
  b.editor.open(nullptr);
  b.editor.design()->name.clear();
  b.editor.startNameEdit();
  platform::InputState raw;
  Input in;
  // Chinese, Greek, an accent; a right-to-left override and a byte-order mark a favourite's
  // name drops; then more than 18 characters in all.
  const std::string typed = "\xE4\xB8\xAD\xE6\x96\x87 \xCE\xA9\xE2\x80\xAE Caf\xC3\xA9\xEF\xBB\xBF abcdefghijkl";
  raw.beginTick();
  raw.addTyped(typed);
  in.update(raw);
  b.editor.typeName(in);
  const std::string& name = b.editor.design()->name;
  // The field and the favourites store must agree, or a name would change between typing and
  // saving.
  EXPECT_EQ(name, cleanFavoriteName(typed));
  // The limit counts characters, not bytes: the nine characters up to é, a space and a to h make
  // 18, though they take 24 bytes in UTF-8. The two dropped marks use up no places.
  EXPECT_EQ(nameChars(name), kFavoriteNameChars);
  EXPECT_EQ(name, "\xE4\xB8\xAD\xE6\x96\x87 \xCE\xA9 Caf\xC3\xA9 abcdefgh");
}

TEST(Editor, DesignedValuesSurviveTheFileForm) {
  Bench b;
  b.editor.open(nullptr);
  Swimlet& d = *b.editor.design();
  for (int slot = 0; slot < kGridSlots; ++slot) {
    b.editor.tool = kDesignTools[static_cast<std::size_t>(slot % 5)];
    // Breeders are refused outside the ring, which would leave holes in the grid. A brain takes
    // their place, so the full count below can be reached.
    if (b.editor.tool == kBreeder) b.editor.tool = kBrain;
    b.editor.applyTool(slot);
  }
  ASSERT_EQ(d.cellCount(), kGridSlots);
  // Every bound the steppers reach, both ends.
  int i = 0;
  for (Cell& c : d.cells()) {
    // Even cells step down and odd cells step up, so one design carries both ends of each range.
    const int d2 = (i++ % 2) ? +1 : -1;
    // Forty steps are more than the longest bounded range needs: legArc takes 20 steps from 0 to
    // 20, eyeRange 12 from 10 to 70. The rest push against the bound.
    for (int k = 0; k < 40; ++k) {
      c.maxSize = stepValue(c.maxSize, d2, 5, 20);
      c.eyeRange = stepValue(c.eyeRange, 5.0 * d2, 10, 70);
      c.legLength = stepValue(c.legLength, 0.5 * d2, 0.5, 8);
      c.legAngle = stepAngle(c.legAngle, d2);
      c.legArc = stepValue(c.legArc, d2, 0, 20);
      c.legFrequency = stepValue(c.legFrequency, d2, 1, 20);
      // In C++ the remainder of a negative number is negative, hence the added 5: 0 down gives -1,
      // -1 % 5 is -1, plus 5 is 4. The type wraps through 0 to 4 both ways.
      c.breederType = ((c.breederType + d2) % 5 + 5) % 5;
      c.breederCount = c.breederCountdown = static_cast<int>(stepValue(c.breederCount, d2, 1, 5));
      c.cellColor = cycleColor(c.cellColor, d2);
    }
    c.size = c.maxSize;
  }
  // These two steps land exactly on the ends of the strength range, 1 and 0.
  d.separation = stepStrength(0.9, +1);
  d.cohesion = stepStrength(0.1, -1);
  d.legPhase = 999.9;  // a long preview keeps it below 1000
  Swimlet back;
  ASSERT_TRUE(fromJson(back, *base::parseJson(base::toIndentedJson(toJson(d)))).ok());
  // The loaded creature is written out again and the two texts are compared, so a written value
  // that reading clamps, rounds or loses shows up as a difference.
  EXPECT_EQ(base::toIndentedJson(toJson(back)), base::toIndentedJson(toJson(d)));
  SwimletPtr ready = b.editor.readySwimlet();
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->cellCount(), kGridSlots);
}

// --- the grid view ---

TEST(EditorGrid, ShowsTheBodyWithPlaceholdersAround) {
  struct Case {
    const char* what;
    std::vector<int> cells;
    std::vector<std::pair<int, bool>> want;  // (slot, ghost) in list order
  };
  // Index is 20 x row + column, so the ringed cells are columns 9 to 12 of rows 6 and 7. Slot 139
  // is row 6, column 19; its index plus one is 140, the first column of row 7, which must not
  // appear as a neighbour on the right. The order of the list is checked as well.
  const std::vector<Case> cases = {
      {"blank: the ringed cells", {}, {{129, true}, {130, true}, {131, true}, {132, true}, {149, true}, {150, true}, {151, true}, {152, true}}},
      {"row 7 columns 9 to 12",
       {149, 150, 151, 152},
       {{129, true}, {130, true}, {131, true}, {132, true},
        {149, false}, {150, false}, {151, false}, {152, false}, {148, true}, {153, true},
        {169, true}}},
      {"a cell in column 19: nothing right of it",
       {139},
       {{119, true}, {129, true}, {130, true}, {131, true}, {132, true}, {139, false},
        {149, true}, {150, true}, {151, true}, {152, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Swimlet s;
    for (int slot : c.cells) {
      Cell cell;
      cell.size = cell.maxSize = 10;
      s.putCell(slot, cell);
    }
    const auto slots = designSlots(s);
    std::vector<std::pair<int, bool>> got;
    for (const EdSlot& e : slots) got.emplace_back(e.index, e.ghost);
    EXPECT_EQ(got, c.want);
  }
  // Placeholders sit 12 apart in a row and rows 12 apart, centred on (129, 96).
  Swimlet blank;
  const auto slots = designSlots(blank);
  EXPECT_DOUBLE_EQ(slots[1].x - slots[0].x, 12);
  EXPECT_DOUBLE_EQ(slots[4].y - slots[0].y, 12);
  // The second row starts half a cell further right, so the rows interlock.
  EXPECT_DOUBLE_EQ(slots[4].x - slots[0].x, 6);
  EXPECT_DOUBLE_EQ((slots[0].y + slots[4].y) / 2, 96);
  // The point (4, 5) is about 6.4 from the centre of 131 and hits it. The point (5, 5) is about
  // 7.1 from that centre and from 151 below it, in the gap between placeholders, and hits nothing.
  EXPECT_EQ(slotAt(slots, slots[2].x + 4, slots[2].y + 5)->index, 131);
  EXPECT_FALSE(slotAt(slots, slots[2].x + 5, slots[2].y + 5));
}

TEST(EditorGrid, MirrorsHowTheBodyPacksItsCells) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // Growth runs from 0 to 240 breeding calls, depending on the seed, so small and crowded bodies
    // are both covered.
    Swimlet s = randomSwimlet(seed, static_cast<int>(seed % 7) * 40);
    s.positionCells();
    // Converts body units into grid units: 0.65 of a body cell's size there corresponds to 12
    // units here.
    const double k = 12 / (0.65 * s.rozirozuSize());
    const auto slots = designSlots(s);
    std::optional<std::pair<double, double>> shift;
    int seen = 0;
    for (const EdSlot& e : slots) {
      if (e.ghost) continue;
      const Cell* c = s.cellAt(e.index);
      ASSERT_NE(c, nullptr);
      ++seen;
      // If the grid is the body scaled by k and moved, position minus k times the body position is
      // the same for each cell. The first real cell sets that shift and the others are held to it.
      // Placeholders have no cell in the body and are skipped.
      const double sx = e.x - k * c->x, sy = e.y - k * c->y;
      if (!shift) shift = {sx, sy};
      EXPECT_NEAR(sx, shift->first, 1e-6);
      EXPECT_NEAR(sy, shift->second, 1e-6);
    }
    EXPECT_EQ(seen, s.cellCount());
  }
}

// --- widgets ---

const EdWidget* findLabel(const std::vector<EdWidget>& ws, const std::string& label) {
  // Gives the first widget with the label, or null. The result points into ws, so it is good only
  // until that vector is laid out again or destroyed.
  for (const EdWidget& w : ws)
    if (w.label == label) return &w;
  return nullptr;
}

TEST(EditorPanel, AShortPanelScrollsItsMiddleAndNothingLiesUnderTheBottomRow) {
  // One leg, selected: the grid, six rows of details and the warnings. 280 units: 1280 x 480 at
  // the largest text size; 400: just too short for the details.
  struct Case {
    int height;
    bool genes;
  };
  for (const Case c : {Case{280, false}, Case{280, true}, Case{330, false}, Case{400, false}}) {
    SCOPED_TRACE(::testing::Message() << c.height << (c.genes ? " units, genes" : " units, body"));
    Bench b;
    b.build({{150, kLeg}});
    b.editor.selected = 150;
    b.editor.genesTab = c.genes;
    auto ws = layoutEditor(b.editor, panelEdges(1, c.height), 0);
    const EdWidget* add = findLabel(ws, "Add");
    ASSERT_NE(add, nullptr);
    // Copied out because ws is replaced by a second layout below, after which add no longer points
    // at a live widget.
    const int by = add->y;
    EXPECT_EQ(by, c.height - 26);
    bool scrolls = false;
    for (const EdWidget& w : ws) {
      if (w.y == by) continue;  // the bottom row itself
      // A clipped widget may reach further down than it is drawn, so it counts only as far as its
      // clip edge.
      const int visibleEnd = w.clipped() ? std::min(w.y + w.h, w.clipBottom) : w.y + w.h;
      EXPECT_LE(visibleEnd, by - 4) << "'" << w.label << "' at " << w.y << " runs under the bottom row";
      scrolls = scrolls || w.clipped();
    }
    // The bottom row's buttons take their own clicks.
    const int ax = add->x + add->w / 2, ay = add->y + add->h / 2;
    const EdWidget* got = widgetAt(ws, ax, ay);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->label, "Add");
    if (c.genes) continue;  // the genes fit even at 280 units
    ASSERT_TRUE(scrolls);
    // Scrolled as far as it goes (the layout keeps it in range): the last row's "+" is shown
    // and takes its click; the last warning is shown above the bottom row.
    b.editor.scroll = 100000;
    ws = layoutEditor(b.editor, panelEdges(1, c.height), 0);
    EXPECT_GT(b.editor.scroll, 0);
    EXPECT_LT(b.editor.scroll, 1000);
    const char* lastRow = "Swing speed";
    const EdWidget* plus = nullptr;
    // A stepper row is stored as consecutive widgets with its "+" two places after its label.
    // Writing the test as i + 2 < size keeps the index inside the list, also for a list shorter
    // than two.
    for (std::size_t i = 0; i + 2 < ws.size(); ++i)
      if (ws[i].label == lastRow) plus = &ws[i + 2];
    ASSERT_NE(plus, nullptr) << lastRow << " is not shown";
    EXPECT_EQ(plus->label, "+");
    EXPECT_EQ(widgetAt(ws, plus->x + 5, plus->y + 5), plus);
    const EdWidget* warn = nullptr;
    for (const EdWidget& w : ws)
      if (w.look == WidgetLook::Warnings) warn = &w;
    ASSERT_NE(warn, nullptr);
    EXPECT_EQ(warn->value.find("more"), std::string::npos) << "every warning, none counted away";
    EXPECT_LE(warn->y + warn->h, by - 4);
    // A click high on the bar goes back to the top: the tool row shows again.
    const EdWidget* bar = widgetAt(ws, panelEdges(1, c.height).right - 5, 54 + 22 + 2);
    ASSERT_NE(bar, nullptr);
    bar->onClick(0, 54 + 22 + 2);
    EXPECT_EQ(b.editor.scroll, 0);
    ws = layoutEditor(b.editor, panelEdges(1, c.height), 0);
    EXPECT_NE(findLabel(ws, "Mouth"), nullptr);
  }
  // Tall enough: nothing scrolls, whatever scroll was left behind.
  Bench b;
  b.build({{150, kLeg}});
  b.editor.scroll = 50;
  for (const EdWidget& w : layoutEditor(b.editor, panelEdges(1, 800), 0)) EXPECT_FALSE(w.clipped()) << w.label;
  EXPECT_EQ(b.editor.scroll, 0);
}

TEST(EditorPanel, WarningsUseTheRoomAboveTheBottomRowNeverUnderIt) {
  // One leg, selected: six warnings under four rows of details.
  Bench b;
  b.build({{150, kLeg}});
  b.editor.selected = 150;
  // The full count comes from the editor itself, so the panel's lines are compared with the actual
  // warnings and not with a fixed number.
  const std::size_t all = b.editor.warnings().size();
  ASSERT_GE(all, 4u);
  struct Case {
    int height;          // the panel's height in units
    const char* what;
  };
  const Case cases[] = {
      {800, "1280 x 800 at the normal size: every warning"},
      {533, "1280 x 800 at text size 21"},
      {467, "1280 x 800 at the largest text size"},
      {440, "no room at all below the details"},
  };
  for (const Case& c : cases) {
    const auto ws = layoutEditor(b.editor, panelEdges(1, c.height), 0);
    const EdWidget* add = findLabel(ws, "Add");
    ASSERT_NE(add, nullptr) << c.what;
    const int by = add->y;
    int detailsEnd = 0;
    const EdWidget* warn = nullptr;
    // Finds the lowest edge of the details: the grid, the warnings and the bottom row are left
    // out.
    for (const EdWidget& w : ws) {
      if (w.look == WidgetLook::Warnings) warn = &w;
      else if (w.y < by && w.look != WidgetLook::Grid) detailsEnd = std::max(detailsEnd, w.y + w.h);
    }
    // The free space loses 4 units at both ends and is cut into lines of 14. With by at 441 and
    // details ending at 380 it would be (437 - 384) / 14, so 3 lines. Overlapping details give a
    // negative number, which counts as 0.
    const int room = std::max(0, (by - 4 - (detailsEnd + 4)) / 14);
    if (room == 0) {
      EXPECT_EQ(warn, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(warn, nullptr) << c.what;
    EXPECT_GE(warn->y, detailsEnd) << c.what << ": not over the details";
    EXPECT_LE(warn->y + warn->h, by - 4) << c.what << ": above the bottom row, never under it";
    std::vector<std::string> lines;
    std::istringstream in(warn->value);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(static_cast<int>(lines.size()) * 14, warn->h) << c.what;
    if (all <= static_cast<std::size_t>(room)) {
      EXPECT_EQ(lines.size(), all) << c.what;
    } else {
      EXPECT_EQ(static_cast<int>(lines.size()), room) << c.what;
      // The last line gives up its own warning to show the count, hence the + 1: with 4 warnings
      // and 3 lines, two are shown and the third line reads "+2 more".
      EXPECT_EQ(lines.back(), "+" + std::to_string(all - lines.size() + 1) + " more") << c.what;
    }
  }
}

TEST(EditorPanel, StepperRowsChangeTheSelectedCellAndMarkTheDesign) {
  Bench b;
  b.build({{150, kLeg}});
  b.editor.design()->cellAt(150)->legAngle = 350;
  // Cleared after the set-up, so the mark checked below can only come from the click.
  b.editor.dirty = false;
  const auto ws = layoutEditor(b.editor, panelEdges(1, 800), 0);
  // The "+" after the "Angle" row.
  for (std::size_t i = 0; i < ws.size(); ++i)
    if (ws[i].label == "Angle") ws[i + 2].onClick(0, 0);
  EXPECT_DOUBLE_EQ(b.editor.design()->cellAt(150)->legAngle, 5);
  EXPECT_TRUE(b.editor.dirty);
  // A brain makes the design fertile and locks "Can breed".
  b.build({{10, kBrain}});
  b.editor.genesTab = true;
  const auto genes = layoutEditor(b.editor, panelEdges(1, 800), 0);
  const EdWidget* breed = findLabel(genes, "On (brain)");
  ASSERT_NE(breed, nullptr);
  // While the brain is there, breeding stays on and the button cannot switch it off.
  EXPECT_FALSE(breed->enabled);
}

}  // namespace
}  // namespace game
