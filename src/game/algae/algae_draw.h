#pragma once
// The algae layer: the field drawn as small algae sprites on a grid of 8-pixel cells over the
// water colour, kept in an off-screen image that is repainted a little each frame and is the
// opaque background of every frame; and the labelled food grid (A1 to H6) that
// viewers' commands refer to.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/random.h"
#include "game/world/algae_map.h"
#include "platform/graphics.h"

namespace game {

constexpr int kAlgaeSprites = 20;
constexpr int kAlgaeSpriteSize = 24;
constexpr int kAlgaeGrid = 8;           // pixels per grid cell
constexpr int kAlgaeRepaintLimit = 120;  // grid cells repainted per frame at most
// The open water under the algae: every frame of the pond starts with it.
constexpr platform::Color kWaterColor{0, 0, 64, 255};

// The 20 algae sprites side by side in one 480 x 24 image (straight RGBA), the same in every
// launch.
platform::PixelsRGBA makeAlgaeSpritePixels();

// Which grid cells show algae and where the incremental scan goes on.
struct AlgaeGridState {
  int cols = 0, rows = 0;
  int cursor = 0;
  std::vector<std::uint8_t> on;  // index = column + row * cols
};
// Whether a grid cell shows a sprite: the field value at its top-left pixel is 1 or 2.
bool algaeCellSample(const AlgaeMap& map, int col, int row);
// Walks the grid from the cursor (wrapping, at most once around), updates the cells whose
// sample changed and returns their indices, at most `limit` of them. When the limit is
// reached the cursor moves past the last one, so that the next frame continues there.
std::vector<int> algaeChanges(AlgaeGridState& g, const AlgaeMap& map, int limit);

// The layer is composed on the CPU (the sprites in grid order on a transparent layer, that
// layer over the water colour) and only the changed rectangles are uploaded: a few small copies a frame, where
// stamping sprites through the renderer costs a draw per rectangle and, without a graphics
// card, a rasterised triangle pair per sprite. Its memory: the screen-sized image, one copy of
// its pixels and, on a full repaint, one of the sprites alone (4 bytes a pixel each; 12 MB at
// 1280x800).
class AlgaeLayer {
 public:
  // Forces a full repaint on the next frame (a new run, a loaded world).
  void invalidate() { valid_ = false; }
  // Brings the layer up to date with the field (a full repaint when needed, otherwise at
  // most 120 changed grid cells) and draws the water with the algae on it over the whole
  // screen, opaque: it stands for clearing the screen to kWaterColor and drawing the algae
  // over it, in one unblended copy.
  void draw(platform::Canvas& screen, const AlgaeMap& map);

  const AlgaeGridState& grid() const { return grid_; }
  bool valid() const { return valid_; }
  // The algae over the water colour, as the screen gets it.
  const platform::Image& background() const { return water_; }
  // Grid cells repainted in the last frame (all cells on a full repaint), and the uploads
  // that brought the image up to date in it (one on a full repaint, one per merged dirty
  // rectangle otherwise).
  int lastRepainted() const { return lastRepainted_; }
  int lastUploads() const { return lastUploads_; }

 private:
  bool ensureImage(platform::Graphics& g, int w, int h);
  static platform::PixelsRGBA spritesAsDrawnBy(platform::Graphics& g);
  // Paints rectangle q of the pixels anew: the water colour, then every sprite that reaches
  // into it, clipped to it, in grid order.
  void compose(const platform::Rect& q);
  // Copies rectangle q of the pixels to the image.
  bool upload(platform::Graphics& g, const platform::Rect& q);

  AlgaeGridState grid_;
  bool valid_ = false;
  platform::Image water_;
  const void* owner_ = nullptr;  // identity of the renderer the image belongs to
  platform::PixelsRGBA sprites_;  // the sprite sheet as the renderer draws it, straight RGBA
  std::vector<std::uint8_t> pixels_;  // the image's pixels, RGBA, opaque
  int pw_ = 0, ph_ = 0;               // their size
  std::vector<std::uint8_t> algae_;    // one rectangle's sprites alone, on transparent pixels
  std::vector<std::uint8_t> scratch_;  // one rectangle's pixels on their way to the image
  std::vector<std::uint8_t> dirty_;
  int lastRepainted_ = 0, lastUploads_ = 0;
};

// --- the food grid ---

// Size of one of the 8 x 6 grid cells over the visible pond.
std::pair<double, double> gridCellSize(int viewWidth, int worldHeight);
// The pond point for a label such as "C4" (trimmed, any case): a random point in the middle
// half of that cell. Nothing for anything but a letter A-H followed by a digit 1-6.
std::optional<std::pair<int, int>> gridPoint(std::string_view label, int viewWidth, int worldHeight, base::Rng& rng);

class FoodGrid {
 public:
  // Draws the grid lines and the A1..H6 labels over the visible pond (viewWidth wide) at the
  // given text size. The caller draws it only while the live chat is read.
  void draw(platform::Canvas& screen, int viewWidth, int worldHeight, double textSize);

 private:
  platform::Image lines_;
  const void* owner_ = nullptr;
};

}  // namespace game
