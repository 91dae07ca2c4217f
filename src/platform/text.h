#pragma once
// Text in the one embedded font at any pixel size, drawn from glyph atlases cached per size.
// Measuring is safe from any thread; drawing belongs to the thread that owns the Graphics.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/graphics.h"

namespace platform {

class Font {
 public:
  // Parses the font (TrueType/OpenType bytes, which must outlive the Font).
  static base::Result<std::unique_ptr<Font>> load(std::span<const std::uint8_t> ttf);
  virtual ~Font() = default;
  // Advance width of s, rounded up to a whole pixel.
  virtual int textWidth(std::string_view s, double size) = 0;
  // Ascent plus descent (no line gap), rounded up.
  virtual int lineHeight(double size) = 0;
  virtual int ascent(double size) = 0;
  // Draws s with its top-left at (x, y), glyphs white multiplied by c; each line break moves
  // down by lineHeight(size).
  virtual void draw(Canvas& canvas, std::string_view s, float x, float y, Color c, double size) = 0;
  // Glyph atlas pages held now, over every size and renderer (each at most kAtlasPageBytes
  // unless one glyph needs more): however many sizes and characters a long run draws, they stay
  // near kMaxAtlasPages.
  virtual int atlasPages() const = 0;
  static constexpr int kMaxAtlasPages = 24;
  static constexpr std::size_t kAtlasPageBytes = 512 * 512 * 4;
};

}  // namespace platform
