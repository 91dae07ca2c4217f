// The busy pond's whole frame on the software renderer, against reference images committed
// with the drawing code they came from: a first frame, and a fourth after algae changed
// between frames and the creatures moved their legs and mouths. At most 1% of the pixels may
// differ by more than 8 levels in some channel. A mismatch writes the frame and a diff image
// (differing pixels red, others a dimmed copy) next to the test program and names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/random.h"
#include "fixtures/busy_frame.h"
#include "platform/graphics.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(ROZIROZU_SOURCE_DIR) / "tests" / "game" / "render" / "data";

base::Result<platform::PixelsRGBA> readPNGFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return base::makeError("cannot open " + p.string());
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return platform::decodePNG(bytes);
}

// Pixels differing by more than 8 levels in some channel; diff gets the picture of them.
int countDifferent(const platform::PixelsRGBA& a, const platform::PixelsRGBA& b, platform::PixelsRGBA& diff) {
  diff = a;
  int n = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    int worst = 0;
    for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
    std::uint8_t* d = &diff.rgba[i];
    if (worst > 8) {
      ++n;
      d[0] = 255, d[1] = 0, d[2] = 0;
    } else {
      d[0] /= 4, d[1] /= 4, d[2] /= 4;
    }
    d[3] = 255;
  }
  return n;
}

void expectLikeReference(const platform::PixelsRGBA& got, const std::string& name) {
  const fs::path ref = kData / (name + ".png");
  const fs::path out = fs::current_path() / (name + ".actual.png");
  auto want = readPNGFile(ref);
  if (!want.ok()) {
    ASSERT_TRUE(platform::writePNG(out.string(), got).ok());
    FAIL() << want.error().message << "; this frame is in " << out;
  }
  ASSERT_EQ(want->width, got.width);
  ASSERT_EQ(want->height, got.height);
  platform::PixelsRGBA diff;
  const int n = countDifferent(got, *want, diff);
  const int allowed = got.width * got.height / 100;
  if (n > allowed) {
    const fs::path diffPath = fs::current_path() / (name + ".diff.png");
    EXPECT_TRUE(platform::writePNG(out.string(), got).ok());
    EXPECT_TRUE(platform::writePNG(diffPath.string(), diff).ok());
    ADD_FAILURE() << name << ": " << n << " pixels differ by more than 8 levels (at most " << allowed
                  << "); frame in " << out << ", differences in " << diffPath;
  }
}

TEST(BusyFrame, LooksLikeTheReferenceFrames) {
  auto g = platform::Graphics::createOffscreen();
  ASSERT_TRUE(g.ok()) << g.error().message;
  auto screen = (*g)->newImage(1280, 800);
  ASSERT_TRUE(screen.ok());
  fixtures::BusyFrame scene;
  base::Rng rng(5);
  for (int frame = 1; frame <= 4; ++frame) {
    if (frame > 1) {
      // 120 scattered grid cells change between frames, as the incremental repaint sees them.
      game::AlgaeMap& m = scene.world.pond.worldMap;
      for (int i = 0; i < game::kAlgaeRepaintLimit; ++i) {
        const int x = 8 * rng.random(160), y = 8 * rng.random(100);
        m.set(x, y, m.read(x, y) == 0 ? 2 : 0);
      }
    }
    platform::Canvas cv(**g, *screen);
    scene.draw(cv);
    if (frame != 1 && frame != 4) continue;
    auto px = (*g)->readPixels(*screen);
    ASSERT_TRUE(px.ok()) << px.error().message;
    expectLikeReference(platform::PixelsRGBA{1280, 800, std::move(*px)}, "busy_pond_frame" + std::to_string(frame));
  }
}

}  // namespace
