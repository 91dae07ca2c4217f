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

  // The parts, for previews and tests: gather a creature's shapes without drawing them, then
  // draw whatever is gathered (nothing when the batch is empty).
  void gatherSwimlet(Swimlet& s);
  void flushCells(platform::Canvas& dst);

  // Shapes appended to the batch. Colours are straight alpha.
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

  std::vector<platform::Vertex> vertices_;
  std::vector<int> indices_;
  std::int64_t drawCalls_ = 0;
  platform::Image atlas_;
  const void* atlasOwner_ = nullptr;  // identity of the renderer the atlas was made for
};

// Where a vertex lands: never on a pixel centre (fractions snap to 0, 5/16, 11/16 or 1).
float snapVertex(float v);

}  // namespace game
