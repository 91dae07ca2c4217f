#pragma once
// Drawing creatures: every shape of one creature is a quad cut from the circle atlas, gathered
// in one batch and drawn with a single triangle draw.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "game/creatures/swimlet.h"
#include "platform/graphics.h"

namespace game {

class SwimletPainter {
 public:
  // Draws a living creature (nothing for a dead one) and advances its drawing state: the leg
  // phase and the mouths' chewing. One triangle draw per creature that shows any cell.
  void drawSwimlet(Swimlet& s, platform::Canvas& dst);

  // The parts: gather creatures' shapes without drawing them, then draw whatever is gathered
  // in one triangle draw (nothing when the batch is empty). The pond gathers every creature
  // and draws them at once; creatures later in the batch are drawn over earlier ones.
  void gatherSwimlet(Swimlet& s);
  void flushCells(platform::Canvas& dst);

  // Shapes appended to the batch. A disc or ring is a quad of the shape's whole atlas box;
  // when drawn it is cut to the pixels the shape covers. Colours are straight alpha.
  void stampCircle(platform::Color c, bool ring, double cx, double cy, double r);
  void strokeLine(float x1, float y1, float x2, float y2);
  void addQuad(const platform::Rect& src, platform::Color c, const platform::Affine& m);

  // The batch as it stands, and the number of triangle draws issued so far.
  const std::vector<platform::Vertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  std::int64_t drawCalls() const { return drawCalls_; }

  // The atlas image for a renderer (made on first use, again only for another renderer).
  const platform::Image& atlas(platform::Graphics& g);

 private:
  void drawCellShadow(const Cell& c);
  void drawCellBody(const Cell& c);
  void drawCellFeatures(Cell& c, double legPhase);
  void drawLeg(const Cell& c, double x, double y, double legPhase);

  // Cuts every upright disc or ring quad of the batch to its shape's covered pixels, noting
  // each quad's shape.
  void trimQuads();
  // Points the batch at the sheet of coloured stamps, adding the copies it lacks: false when
  // the batch must be drawn from the white atlas with vertex colours instead.
  bool tintStamps(platform::Graphics& g);

  std::vector<platform::Vertex> vertices_;
  std::vector<int> indices_;
  std::int64_t drawCalls_ = 0;
  platform::Image atlas_;
  const void* atlasOwner_ = nullptr;  // identity of the renderer the atlas was made for
  // Per atlas box (index: radius, rings after discs), the covered part of the box as drawn
  // in the atlas (x, y from the box's corner); found when the atlas is made.
  std::vector<platform::Rect> covered_;
  // Radius of the disc or ring box starting at each atlas column (0: none).
  std::vector<std::uint8_t> radiusAtColumn_;
  // Shape of each quad of the batch being drawn: 0 none, 1 to 50 a disc of that radius, 51 + r
  // a ring of radius r.
  std::vector<std::uint8_t> quadShape_;

  // Coloured stamps: each (colour, shape) drawn once, white times the colour, into one sheet
  // of kTintSheetSide² pixels (16 MiB), so that stamps are copied without colour modulation
  // (the software renderer blends unmodulated copies several times faster). When a frame
  // needs a stamp the full sheet lacks, the sheet is emptied and refilled with that frame's.
  static constexpr int kTintSheetSide = 2048;
  struct Pending {
    platform::Rect at, from;
    platform::Color color;
  };
  platform::Image tint_;
  std::unordered_map<std::uint64_t, platform::Rect> tintAt_;  // key: colour (RGBA), shape
  int penX_ = 0, penY_ = 0, rowH_ = 0;
  std::vector<platform::Rect> tintRect_;
  std::vector<Pending> pending_;
  std::vector<platform::Vertex> scratchV_;
  std::vector<int> scratchI_;
};

// Where a vertex lands: never on a pixel centre (fractions snap to 0, 5/16, 11/16 or 1).
float snapVertex(float v);

}  // namespace game
