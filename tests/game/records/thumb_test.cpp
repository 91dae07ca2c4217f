// The favourites' 32 x 32 pictures, drawn offscreen.
#include <gtest/gtest.h>

#include "base/random.h"
#include "game/records/favorite_thumb.h"
#include "fakes/temp_dir.h"

namespace {

using namespace game;

// Gives each test its own offscreen renderer. A failed ASSERT in SetUp keeps gtest from running
// the test body, so the tests can use g without checking it.
struct Offscreen : ::testing::Test {
  std::unique_ptr<platform::Graphics> g;
  void SetUp() override {
    auto made = platform::Graphics::createOffscreen();
    ASSERT_TRUE(made.ok()) << made.error().message;
    g = std::move(*made);
  }
  // Straight RGBA of one pixel.
  std::array<int, 4> pixel(const platform::Image& img, int x, int y) {
    auto px = g->readPixels(img);
    EXPECT_TRUE(px.ok());
    // Rows follow each other from the top, four bytes a pixel: (16, 16) in a picture 32 wide
    // starts at (16 * 32 + 16) * 4 = 2112.
    const std::size_t i = (static_cast<std::size_t>(y) * img.width() + x) * 4;
    return {(*px)[i], (*px)[i + 1], (*px)[i + 2], (*px)[i + 3]};
  }
};

TEST_F(Offscreen, AOneCellSwimletIsCentredAndFillsAnEighthOfThePicture) {
  Swimlet s;
  Cell c;
  c.cellType = kBrain;
  c.size = 10;
  c.maxSize = 10;
  c.cellColor = {200, 40, 40, 255};
  s.putCell(130, c);
  SwimletPainter painter;
  auto thumb = favoriteThumb(*g, painter, s);
  ASSERT_TRUE(thumb.has_value());
  EXPECT_EQ(thumb->width(), 32);
  EXPECT_EQ(thumb->height(), 32);
  // The canvas is 80 pixels for a cell of 10: the cell covers about 4 of the 32 pixels.
  EXPECT_GT(pixel(*thumb, 16, 16)[3], 128);
  // The cell spans roughly 14 to 18 both ways, so the corner and the points ten pixels above and
  // to the right of the centre must be fully transparent.
  EXPECT_EQ(pixel(*thumb, 2, 2)[3], 0);
  EXPECT_EQ(pixel(*thumb, 16, 6)[3], 0);
  EXPECT_EQ(pixel(*thumb, 26, 16)[3], 0);
}

TEST_F(Offscreen, NoPictureWithoutACellOfAnySize) {
  Swimlet s;
  SwimletPainter painter;
  EXPECT_FALSE(favoriteThumb(*g, painter, s).has_value());
  Cell c;
  c.cellType = kEye;
  // The current size decides, not maxSize: a cell that could grow to 10 but is at 0 gives no
  // picture.
  c.size = 0;
  c.maxSize = 10;
  s.putCell(130, c);
  EXPECT_FALSE(favoriteThumb(*g, painter, s).has_value());
}

TEST_F(Offscreen, PicturesAreKeptPerFavouriteUntilItsSwimletChanges) {
  TempDir dir;
  FavoritesStore store;
  store.setFile(dir / "favorites.json");
  base::Rng rng(3);
  Swimlet a;
  a.createRandomSwimlet(0, 0, 0, rng);
  store.addNamed(a, "A");
  FavoriteThumbs thumbs;
  const platform::Image* first = thumbs.thumb(*g, store, store.list()[0]);
  ASSERT_TRUE(first);
  // The same address means the kept picture was returned and not drawn again.
  EXPECT_EQ(thumbs.thumb(*g, store, store.list()[0]), first);
  Swimlet b;
  b.createRandomSwimlet(0, 0, 0, rng);
  const std::uint64_t oldId = store.list()[0].id;
  store.replaceSwimlet(0, b);
  // The id changes with the swimlet while the list position stays 0, so the position alone can't
  // tell whether a picture is out of date.
  EXPECT_NE(store.list()[0].id, oldId);
  const platform::Image* second = thumbs.thumb(*g, store, store.list()[0]);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->valid());
}

}  // namespace
