#pragma once
// Drawing creatures: every shape of one creature is a quad cut from the circle atlas, gathered
// in one batch and drawn with a single triangle draw.
#include <cstdint>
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

  // Cuts every upright disc or ring quad of the batch to its shape's covered pixels.
  void trimQuads();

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
};

// Where a vertex lands: never on a pixel centre (fractions snap to 0, 5/16, 11/16 or 1).
float snapVertex(float v);

}  // namespace game
