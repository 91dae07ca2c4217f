#pragma once
// Speech bubbles: a spoken line in a dark rounded box that follows its speaker, with a tail
// pointing at it, or for the narrator a caption box under the speaker's body; and where a box
// goes on screen. World pixels throughout; times in chatter ticks (60 a second, unpaused).
// The box is rendered once into an image (narration_draw.cpp); nothing here draws.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/creatures/cell.h"
#include "game/creatures/swimlet.h"
#include "game/predators/predator.h"

namespace game {

inline constexpr Rgba kBubbleBackground{10, 10, 25, 225};
inline constexpr Rgba kCaptionEdge{150, 150, 170, 255};
inline constexpr int kBubbleTailHalfWidth = 6;
inline constexpr int kBubbleTailLean = 8;      // the tip leans at most this far from the base
inline constexpr int kBubbleTailInset = 10;    // the base stays this far inside the box's sides
inline constexpr int kBubbleEdgeMargin = 4;    // the box stays this far inside the visible pond
inline constexpr int kBubbleGap = 9;           // a speech bubble's gap above (or below) its anchor
inline constexpr int kCaptionGap = 4;          // a caption's gap below its anchor
inline constexpr double kPredatorAnchorRise = 18;
inline constexpr int kMaxBubbles = 3;
inline constexpr int kMaxBubbleLife = 330;

// The visible part of the pond in world pixels: panels cover the rest.
struct PondView {
  int left = 0;
  int right = 0;   // exclusive edge
  int height = 0;  // the world's height
};

class BubbleImage;  // the rendered box (narration_draw.cpp)

struct Bubble {
  std::string text;     // the filled line
  SwimletPtr swimlet;   // speaker, or empty
  PredatorPtr pred;     // speaker, or empty
  double x = 0, y = 0;  // anchor: the point the bubble refers to
  Rgba edge{};          // outline and tail
  bool caption = false; // a narrator's box under the speaker, no tail
  int born = 0;         // chatter clock when it appeared
  int life = 0;         // ticks it lives
  std::shared_ptr<BubbleImage> img;  // made on first draw, freed with the bubble
  int imgW = 0, imgH = 0;            // its size in pixels, while made

  // Moves the anchor to the speaker: a living swimlet's centre x and the top of its body (the
  // bottom for a caption); an uneaten predator's position, 18 pixels up. Otherwise the anchor
  // stays where the speaker was last seen.
  void follow();
  // Releases the cached image (it is made again at the next draw).
  void free() {
    img.reset();
    imgW = imgH = 0;
  }
};

// A box of text on the pond, world pixels.
struct TextBox {
  int x = 0, y = 0, w = 0, h = 0;
};
bool overlaps(const TextBox& a, const TextBox& b);

// Other text a bubble keeps clear of.
struct BubbleRoom {
  // The speaker's own name label: a speech bubble above its speaker goes above the label too,
  // its tail pointing at the label's top.
  std::optional<TextBox> label;
  // Text drawn over the pond (the stack of highlights at the top left): a box that would lie
  // under it goes below it when it stays clear of its speaker there, else beside it.
  std::vector<TextBox> keepClear;
};

// Where a bubble of w x h pixels goes, and how visible it is.
struct BubblePlacement {
  int left = 0, top = 0;
  bool below = false;  // a speech bubble pushed under its anchor (near the top edge)
  double fade = 0;     // 0..1: fades in over 8 ticks, out over the last 30
  std::optional<double> tipY;  // where the tail ends when not at the anchor (over a label)
};
// The placement at chatter clock `clock`; fade 0 or less means not drawn.
BubblePlacement placeBubble(const Bubble& b, int clock, int w, int h, const PondView& view,
                            const BubbleRoom& room = {});

// The tail of a speech bubble: a triangle from (baseX - 6, baseY) through the tip to
// (baseX + 6, baseY).
struct BubbleTail {
  double baseX = 0, baseY = 0;
  double tipX = 0, tipY = 0;
};
BubbleTail bubbleTail(const Bubble& b, const BubblePlacement& at, int w, int h);

// A speaker's edge colour made bright enough to read: when its brightest component is below
// 170, black becomes (170, 170, 170) and any other colour is scaled up to 170. Alpha 255.
Rgba brightenEdge(Rgba c);

}  // namespace game
