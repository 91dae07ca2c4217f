#pragma once
// Images, render targets and the canvas that draws on them. Everything the game draws goes
// through this header; nothing outside platform/ includes SDL.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace platform {

// 8-bit colour with straight (not premultiplied) alpha.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};
// Builds a straight-alpha colour from premultiplied components (r·a, g·a, b·a, a).
Color fromPremultiplied(int r, int g, int b, int a);

// Per-channel multipliers applied to an image's pixels when it is drawn (1 = unchanged).
struct ColorScale {
  float r = 1, g = 1, b = 1, a = 1;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct PointF {
  float x = 0, y = 0;
};

// 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty. Operations apply after the
// transform so far (translate(…).rotate(…) first moves, then rotates about the origin).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Affine& translate(double dx, double dy);
  Affine& scale(double sx, double sy);
  Affine& rotate(double radians);
  Affine& concat(const Affine& after);
  PointF apply(double x, double y) const;
};

enum class Filter { Nearest, Linear };
// The byte order of pixels read back: red first, or blue first (what a renderer keeping its
// images as 32-bit ARGB words holds on a little-endian machine).
enum class PixelOrder { RGBA, BGRA };
// Which points a path with several or self-crossing contours fills.
enum class FillRule { NonZero, EvenOdd };
// How drawn pixels meet the target. Alpha: straight alpha (colour × a + target × (1 − a)).
// None: replace. Add: colour × a added. Premultiplied: the colour is read as premultiplied and
// may be brighter than its alpha (colour + target × (1 − a)), so that a fading particle keeps
// its full colour and glows as it goes. Where the renderer cannot blend so
// (Graphics::blendsPremultiplied false), fillRect and shapes without anti-aliasing reach the
// same pixels in two passes (the target darkened by black at the alpha, then the colour
// added); anti-aliased shapes and images are drawn with straight alpha there.
enum class Blend { Alpha, None, Add, Premultiplied };

class Graphics;
struct TextureHandle;

// An image in video memory: a whole texture or a sub-rectangle of one. Copies share the texture.
// Every image can be drawn on (it is a render target); drawing on a sub-image is clipped to it.
class Image {
 public:
  Image() = default;
  int width() const { return rect_.w; }
  int height() const { return rect_.h; }
  bool valid() const;
  // A view of part of this image, clipped to its bounds.
  Image sub(Rect r) const;
  // Frees the texture now; every image sharing it becomes invalid and draws nothing.
  void release();
  // Whole-texture blend mode used when this image is drawn (Alpha by default). Use None for
  // opaque layers that are copied whole.
  void setBlend(Blend b);

  // Internal.
  const std::shared_ptr<TextureHandle>& handle() const { return tex_; }
  Rect rect() const { return rect_; }
  Image(std::shared_ptr<TextureHandle> tex, Rect r) : tex_(std::move(tex)), rect_(r) {}

 private:
  std::shared_ptr<TextureHandle> tex_;
  Rect rect_{};
};

// One vertex of a triangle batch: position on the target, source position in the image's
// pixels ((0, 0) is the image's top-left corner, also for a sub-image), and a colour the
// sampled texel is multiplied by.
struct Vertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  Color color{255, 255, 255, 255};
};

// The six indices of a quad whose corners are given top-left, top-right, bottom-left,
// bottom-right: two triangles sharing the top-left to bottom-right diagonal. Laid out so, an
// upright quad of one colour is drawn by the software renderer as a rectangle copy (a blit)
// instead of two rasterised triangles; other renderers draw it as any two triangles.
inline constexpr int kQuadCorners[6] = {0, 1, 3, 0, 3, 2};

// A closed or open path of straight segments, built with arcs and lines.
class Path {
 public:
  void moveTo(float x, float y);
  void lineTo(float x, float y);
  // Arc around (cx, cy) from angle a0 to a1 (radians, clockwise on screen as y points down).
  void arc(float cx, float cy, float r, float a0, float a1);
  void close();
  const std::vector<std::vector<PointF>>& contours() const { return contours_; }
  const std::vector<bool>& closed() const { return closed_; }

 private:
  std::vector<std::vector<PointF>> contours_;
  std::vector<bool> closed_;
};

// Draws on one image. Cheap to make; holds no state between calls except the target and the
// shape blend.
class Canvas {
 public:
  Canvas(Graphics& g, Image target) : g_(&g), target_(std::move(target)) {}
  int width() const { return target_.width(); }
  int height() const { return target_.height(); }
  const Image& target() const { return target_; }
  Graphics& graphics() const { return *g_; }
  // A canvas on the same target whose drawing stays inside r (in this canvas's coordinates),
  // within any clip this canvas already has. Text drawn on it is clipped alike.
  Canvas clipped(Rect r) const;
  // The clip rectangle in canvas coordinates, if any.
  const std::optional<Rect>& clip() const { return clip_; }
  // From now on, grows *into (an empty rectangle stands for nothing drawn yet) to the box, in
  // canvas coordinates and within the clip, around everything drawn through this canvas and
  // the canvases clipped() makes from it: what a caller must show or wipe afterwards.
  void recordDrawnArea(Rect* into) { drawn_ = into; }
  bool recordsDrawnArea() const { return drawn_ != nullptr; }
  // For drawing on the target outside the calls below (text): marks x0,y0 - x1,y1 as drawn.
  void noteDrawn(float x0, float y0, float x1, float y1) const;

  // How shapes and fillRect meet the target: Alpha blends (the default). Premultiplied reads
  // the colour as premultiplied (see Blend); anti-aliased edges fade all four components. None writes the
  // shape's pixels as they are, soft edges included: use it to build sprites or atlases on a
  // transparent image, since blending onto transparent pixels darkens the soft edges (the
  // renderer blends straight alpha as if the target were opaque). Add adds.
  void setShapeBlend(Blend b) { shapeBlend_ = b; }
  Blend shapeBlend() const { return shapeBlend_; }

  void clear(Color c = {0, 0, 0, 0});
  void fillRect(float x, float y, float w, float h, Color c);
  void drawImage(const Image& img, const Affine& m, ColorScale scale = {}, Filter filter = Filter::Nearest);
  // One indexed triangle batch from one image: a single draw call.
  void drawTriangles(const Image& img, std::span<const Vertex> vertices, std::span<const int> indices,
                     Filter filter = Filter::Nearest);
  void fillCircle(float cx, float cy, float r, Color c, bool antialias = true);
  void strokeCircle(float cx, float cy, float r, float width, Color c, bool antialias = true);
  void strokeRect(float x, float y, float w, float h, float width, Color c, bool antialias = false);
  void strokeLine(float x0, float y0, float x1, float y1, float width, Color c, bool antialias = true);
  void strokeArc(float cx, float cy, float r, float a0, float a1, float width, Color c, bool antialias = true);
  // Every contour is filled as if closed.
  void fillPath(const Path& p, Color c, bool antialias = true, FillRule rule = FillRule::NonZero);
  void strokePath(const Path& p, float width, Color c, bool antialias = true);

 private:
  Graphics* g_;
  Image target_;
  Blend shapeBlend_ = Blend::Alpha;
  std::optional<Rect> clip_;
  Rect* drawn_ = nullptr;
};

// Sets a canvas's shape blend for as long as it lives, then gives the canvas back its own.
class ShapeBlendScope {
 public:
  ShapeBlendScope(Canvas& c, Blend b) : c_(c), was_(c.shapeBlend()) { c_.setShapeBlend(b); }
  ~ShapeBlendScope() { c_.setShapeBlend(was_); }
  ShapeBlendScope(const ShapeBlendScope&) = delete;
  ShapeBlendScope& operator=(const ShapeBlendScope&) = delete;

 private:
  Canvas& c_;
  Blend was_;
};

// Blocks SDL holds at the moment (textures, surfaces, its own tables): a figure for the health
// line, to tell a slow leak from a cache that settles.
int sdlAllocations();

// Owns the renderer. Made by the window loop, or offscreen (software renderer, no window) for
// tests and tools.
class Graphics {
 public:
  static base::Result<std::unique_ptr<Graphics>> createOffscreen();
  virtual ~Graphics() = default;

  virtual base::Result<Image> newImage(int w, int h) = 0;
  virtual base::Result<Image> imageFromRGBA(int w, int h, std::span<const std::uint8_t> rgba) = 0;
  virtual base::Result<Image> imageFromPNG(std::span<const std::uint8_t> png) = 0;
  // Replaces the pixels of an existing image (its width × height × 4 bytes of straight RGBA) in
  // place, without making a new texture: for layers rebuilt on the CPU now and then.
  virtual base::Status updateImage(const Image& img, std::span<const std::uint8_t> rgba) = 0;
  // Reads the image's pixels back as straight RGBA, row by row.
  virtual base::Result<std::vector<std::uint8_t>> readPixels(const Image& img) = 0;
  // The same into the caller's buffer, which must hold exactly width × height × 4 bytes, in the
  // given order; no allocation (a broadcast reads a frame this way thirty times a second).
  virtual base::Status readPixelsInto(const Image& img, std::span<std::uint8_t> out, PixelOrder order) = 0;
  base::Status readPixelsInto(const Image& img, std::span<std::uint8_t> out) {
    return readPixelsInto(img, out, PixelOrder::RGBA);
  }
  // The order this renderer reads back in as a plain copy, without converting each pixel.
  virtual PixelOrder nativeOrder() const = 0;
  virtual std::string rendererName() const = 0;
  // Whether the renderer blends premultiplied in one pass (not the software renderer; see
  // Blend::Premultiplied for what is drawn there).
  virtual bool blendsPremultiplied() const = 0;
  // Runs the draws queued so far. The renderer keeps every draw between two flushes (a frame),
  // vertices included, in buffers that grow to the most ever queued and never shrink: a
  // redraw of thousands of shapes into a layer flushes as it goes, so they stay the size of a
  // part of it.
  virtual void flush() = 0;
  // Canvas drawing primitives are implemented per renderer.
  virtual void* nativeRenderer() = 0;
};

// A sheet of shapes for rectangle copies: a w x h image (use powers of two, so that texture
// coordinates of whole pixels are exact) holding each of `shapes`, rectangles of src, at the
// same place, as this renderer draws that rectangle stamped 1:1 as two triangles (which may
// differ from the source by a pixel at the edges). Stamping from it as rectangle copies then
// looks the same as stamping src with triangles. Pixels are copied as they are (no blending).
base::Result<Image> redrawForCopies(Graphics& g, const Image& src, std::span<const Rect> shapes, int w, int h);

// Decodes PNG bytes to straight RGBA without a renderer (window icons, tinting, tools).
struct PixelsRGBA {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};
base::Result<PixelsRGBA> decodePNG(std::span<const std::uint8_t> png);
base::Status writePNG(const std::string& path, const PixelsRGBA& pixels);
// The PNG bytes of the pixels, in memory (for writers that replace files safely).
base::Result<std::string> encodePNG(const PixelsRGBA& pixels);

}  // namespace platform
