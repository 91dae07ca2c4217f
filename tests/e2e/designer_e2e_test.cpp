// The creature designer in the real window: E opens it over a paused pond, clicks on the grid's
// placeholders build a body while the warnings go away, a typed name reaches no shortcut, Save
// new writes the design, Add places a copy where clicked (and only then), E closes it again.
// Positions are the panel's at 1280 x 800 with the normal text size (one unit, one pixel).
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "base/json.h"
#include "harness.h"

using namespace e2e;

namespace {

void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

bool near(const Rgb& c, int r, int g, int b) { return std::abs(c.r - r) + std::abs(c.g - g) + std::abs(c.b - b) <= 6; }

// The runs of warning-marker pixels down the column x of a screenshot.
int markerRuns(const fs::path& png, int x) {
  const std::string out =
      capture("timeout 20 convert " + png.string() + " -crop 1x800+" + std::to_string(x) + "+0 -depth 8 txt:- 2>/dev/null");
  std::istringstream lines(out);
  std::string line;
  int runs = 0;
  bool in = false;
  while (std::getline(lines, line)) {
    const auto open = line.find('(');
    if (line.empty() || line[0] == '#' || open == std::string::npos) continue;
    Rgb c;
    std::sscanf(line.c_str() + open, "(%d,%d,%d", &c.r, &c.g, &c.b);
    const bool marker = near(c, 230, 160, 40);
    if (marker && !in) ++runs;
    in = marker;
  }
  return runs;
}

// Panel positions (window pixels): the tool buttons' row, the grid's placeholders for the body
// built below (the grid view centres the body again after each cell), the bottom row.
struct Point {
  int x, y;
};
constexpr Point kLegTool{32, 200}, kEyeTool{78, 200}, kMouthTool{124, 200}, kBrainTool{170, 200}, kBreederTool{216, 200};
constexpr Point kNameField{115, 40}, kGenesTab{221, 178}, kBodyColorPlus{280, 290};
constexpr Point kAdd{55, 782}, kSaveNew{149, 782}, kUpdate{243, 782};
constexpr Point kGridBackground{12, 216};
constexpr int kMarkerColumn = 11;
constexpr Point kWorld{800, 400};

class DesignerEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    writeText(data() / "settings.json", "{\"text_size\": 1, \"seen_how_to\": true}\n");
  }
  fs::path data() const { return home.path() / ".config" / "Rozirozu"; }
};

TEST_F(DesignerEndToEnd, BuildNameSaveAndPlaceADesign) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 30s)) << game.log();
  const auto gridShown = [&](const char* name) { return near(pixelAt(game.windowShot(win, name), kGridBackground.x, kGridBackground.y), 10, 10, 25); };
  EXPECT_FALSE(gridShown("designer-before"));

  // E opens a blank design and pauses the running game. Resumes are counted by the pause's own
  // line ("Paused: false" ending a line): the debug frame lines say "Paused: false, ..." too,
  // and one of them can still come after this count while the key is on its way.
  const std::string resumedLine = "Paused: false\n";
  const int resumed = game.logCount(resumedLine);
  ASSERT_TRUE(game.keyUntilLog(win, "e", "Paused: true")) << game.log();
  ASSERT_TRUE(waitUntil([&] { return gridShown("designer-open"); }, 10s));
  EXPECT_TRUE(waitUntil([&] { return markerRuns(game.windowShot(win, "designer-blank"), kMarkerColumn) == 1; }, 10s));

  // One mouth in a ringed cell: four warnings.
  game.click(win, kMouthTool.x, kMouthTool.y);
  game.click(win, 124, 316);  // slot 149
  EXPECT_TRUE(waitUntil([&] { return markerRuns(game.windowShot(win, "designer-mouth"), kMarkerColumn) == 4; }, 10s));
  // A leg, an eye, a brain and a breeder: none.
  const std::vector<std::pair<Point, Point>> steps = {
      {kLegTool, {133, 310}}, {kEyeTool, {145, 310}}, {kBrainTool, {157, 310}}, {kBreederTool, {115, 298}}};
  for (const auto& [tool, slot] : steps) {
    game.click(win, tool.x, tool.y);
    game.click(win, slot.x, slot.y);
  }
  EXPECT_TRUE(waitUntil([&] { return markerRuns(game.windowShot(win, "designer-complete"), kMarkerColumn) == 0; }, 10s));
  // A breeder outside the ring is refused (the saved design below has five cells).
  game.click(win, 112, 316);  // slot 148

  // Body colour one step along the palette.
  game.click(win, kGenesTab.x, kGenesTab.y);
  game.click(win, kBodyColorPlus.x, kBodyColorPlus.y);

  // A name typed with E, P, B and D: none of them acts as a shortcut.
  game.click(win, kNameField.x, kNameField.y);
  game.keys(win, std::vector<std::string>(20, "BackSpace"));
  game.keys(win, {"e", "p", "b", "d", "Return"});
  game.click(win, kSaveNew.x, kSaveNew.y);
  ASSERT_TRUE(waitUntil([&] { return fs::exists(data() / "favorites.json"); }, 10s));
  auto favs = base::parseJson(readFile(data() / "favorites.json"));
  ASSERT_TRUE(favs.ok());
  ASSERT_EQ((*favs)["favorites"].size(), 1u) << favs->dump();
  const auto& fav = (*favs)["favorites"][0];
  EXPECT_EQ(fav["name"], "epbd");
  const auto& cells = fav["swimlet"]["cells"];
  const std::map<std::string, int> want = {{"149", 3}, {"150", 2}, {"151", 1}, {"152", 4}, {"129", 5}};
  ASSERT_EQ(cells.size(), want.size()) << cells.dump();
  for (const auto& [slot, type] : want) {
    ASSERT_TRUE(cells.contains(slot)) << slot;
    EXPECT_EQ(cells[slot]["cell_type"], type);
    EXPECT_EQ(cells[slot]["size"], cells[slot]["max_size"]);
    EXPECT_EQ(cells[slot]["cell_color_r"], 229);
    EXPECT_EQ(cells[slot]["cell_color_g"], 160);
    EXPECT_EQ(cells[slot]["cell_color_b"], 91);
  }
  EXPECT_EQ(game.logCount(resumedLine), resumed) << game.log();  // P did not resume

  // Add, then a click in the pond: one copy more (counted while paused). A plain click and an
  // Add cancelled with Escape add nothing.
  const auto before = game.nextHealthCount(game.healthLines(), 20s);
  ASSERT_TRUE(before);
  game.click(win, kAdd.x, kAdd.y);
  game.click(win, kWorld.x, kWorld.y);
  std::optional<int> placed;
  for (int line = 0; line < 3 && placed != *before + 1; ++line) placed = game.nextHealthCount(game.healthLines(), 20s);
  ASSERT_EQ(placed, *before + 1) << game.log();
  game.click(win, kWorld.x + 50, kWorld.y);
  game.click(win, kAdd.x, kAdd.y);
  game.keys(win, {"Escape"});
  game.click(win, kWorld.x - 50, kWorld.y);
  // Two lines on, so that the clicks are surely behind the count.
  game.nextHealthCount(game.healthLines(), 20s);
  EXPECT_EQ(game.nextHealthCount(game.healthLines(), 20s), *before + 1) << game.log();

  // E closes it: the game runs again and the grid is gone.
  ASSERT_TRUE(game.keyUntilLog(win, "e", resumedLine)) << game.log();
  EXPECT_EQ(game.logCount(resumedLine), resumed + 1) << game.log();
  EXPECT_TRUE(waitUntil([&] { return !gridShown("designer-closed"); }, 10s));
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

// A folder where "favorites.json" goes: Save new and Update fail, say so and are logged; the
// design is written at exit once the file can be written, and the next start seeds it.
TEST_F(DesignerEndToEnd, AFailedWriteIsLoggedAndWrittenAtExit) {
  const fs::path file = data() / "favorites.json";
  {
    GameProcess game(home.path(), x.display(), {"-debug"});
    const std::string win = game.windowId(30s);
    ASSERT_FALSE(win.empty()) << game.err();
    ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 30s)) << game.log();
    fs::create_directories(file);
    ASSERT_TRUE(game.keyUntilLog(win, "e", "Paused: true")) << game.log();
    // The panel slides in over several ticks, and its buttons with it: clicks wait until it
    // stands in place (the blank grid's marker in its column), however slow the game's ticks.
    ASSERT_TRUE(waitUntil([&] { return markerRuns(game.windowShot(win, "designer-open"), kMarkerColumn) == 1; }, 10s));
    game.click(win, 124, 316);  // a mouth in slot 149
    game.click(win, kSaveNew.x, kSaveNew.y);
    ASSERT_TRUE(game.waitForLog("Error saving favorites:", 20s)) << game.log();
    game.click(win, kLegTool.x, kLegTool.y);
    game.click(win, 133, 310);  // a leg in slot 150
    game.click(win, kUpdate.x, kUpdate.y);
    ASSERT_TRUE(game.waitForLog("Error saving favorites:", 20s, 2)) << game.log();
    fs::remove_all(file);
    game.signal(SIGINT);
    EXPECT_EQ(game.waitExit(20s), 0);
  }
  auto favs = base::parseJson(readFile(file));
  ASSERT_TRUE(favs.ok()) << readFile(file);
  ASSERT_EQ((*favs)["favorites"].size(), 1u);
  const auto& cells = (*favs)["favorites"][0]["swimlet"]["cells"];
  EXPECT_EQ(cells.size(), 2u) << cells.dump();  // the updated design, not the first one
  EXPECT_EQ(cells["150"]["cell_type"], 2);

  GameProcess again(home.path(), x.display(), {});
  ASSERT_FALSE(again.windowId(30s).empty()) << again.err();
  EXPECT_TRUE(again.waitForLog("Loaded 1 favorite rozirozu", 20s)) << again.log();
  EXPECT_TRUE(again.waitForLog("Added 1 favorite swimlets to the new run", 20s)) << again.log();
  again.signal(SIGINT);
  EXPECT_EQ(again.waitExit(20s), 0);
}

}  // namespace
