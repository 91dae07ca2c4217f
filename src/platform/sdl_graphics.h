#pragma once
// Internal to platform/: the SDL_Renderer behind Graphics, and the texture handles images share.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace platform {

// The renderer's life, shared by every texture made from it: once the renderer is gone its
// textures are gone too, and handles must not free them a second time.
struct RendererCore {
  SDL_Renderer* renderer = nullptr;
  bool alive = false;
};

struct TextureHandle {
  std::shared_ptr<RendererCore> core;
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  ~TextureHandle() { destroy(); }
  bool live() const { return tex != nullptr && core && core->alive; }
  void destroy();
};

class SdlGraphics final : public Graphics {
 public:
  // Takes ownership of the renderer and of the surface it may draw on (null for a window).
  SdlGraphics(SDL_Renderer* renderer, SDL_Surface* ownedSurface);
  ~SdlGraphics() override;
  SdlGraphics(const SdlGraphics&) = delete;
  SdlGraphics& operator=(const SdlGraphics&) = delete;

  base::Result<Image> newImage(int w, int h) override;
  base::Result<Image> imageFromRGBA(int w, int h, std::span<const std::uint8_t> rgba) override;
  base::Result<Image> imageFromPNG(std::span<const std::uint8_t> png) override;
  base::Status updateImage(const Image& img, std::span<const std::uint8_t> rgba) override;
  base::Result<std::vector<std::uint8_t>> readPixels(const Image& img) override;
  base::Status readPixelsInto(const Image& img, std::span<std::uint8_t> out, PixelOrder order) override;
  using Graphics::readPixelsInto;
  PixelOrder nativeOrder() const override;
  std::string rendererName() const override;
  bool blendsPremultiplied() const override { return premultiplied_; }
  void flush() override { SDL_RenderFlush(core_->renderer); }
  void* nativeRenderer() override { return core_->renderer; }

  SDL_Renderer* renderer() const { return core_->renderer; }
  const std::shared_ptr<RendererCore>& core() const { return core_; }
  int maxTextureSize() const { return maxTexture_; }

  // True when img is a live texture of this renderer.
  bool owns(const Image& img) const;
  // Makes img the render target (viewport set to a sub-image's rectangle), drawing clipped to
  // `clip` (in the image's coordinates) when given. False when img cannot be drawn on here.
  bool bindTarget(const Image& img, const std::optional<Rect>& clip = std::nullopt);
  // Makes the window the render target.
  void bindWindow();
  // Sets a texture's scale mode, flushing queued draws first when it changes, since the
  // renderer applies the mode at flush time and earlier draws must keep theirs.
  void setScaleMode(SDL_Texture* tex, Filter f);
  // The renderer's blend mode for b (straight alpha for Premultiplied where it is not supported).
  SDL_BlendMode blendMode(Blend b) const;
  // Creates a texture of the given access, cleared to transparent when it is a target.
  base::Result<std::shared_ptr<TextureHandle>> createTexture(int w, int h, int access);
  // Uploads straight RGBA rows (pitch bytes apart) to a rectangle of a texture (null: all of
  // it), converting them to the texture format. False when SDL refuses.
  bool uploadRGBA(SDL_Texture* tex, const SDL_Rect* rect, const std::uint8_t* rgba, int pitch);
  // The pixel format of the textures made here: ARGB8888 on the software renderer, whose
  // blitters have fast paths for it and none for RGBA byte order; RGBA elsewhere.
  Uint32 textureFormat() const { return textureFormat_; }
  // The software renderer: it places triangle corners on whole pixels (dropping the
  // fractions), and blends untextured triangles with straight alpha whatever the mode asked.
  bool software() const { return software_; }

  // Scratch buffers reused by the canvas so that drawing allocates nothing once warm.
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  std::vector<std::uint8_t> converted;

 private:
  std::shared_ptr<RendererCore> core_;
  SDL_Surface* surface_ = nullptr;
  int maxTexture_ = 16384;
  // Source × 1 + target × (1 − source alpha), on colour and alpha alike.
  SDL_BlendMode premultipliedMode_ = SDL_BLENDMODE_INVALID;
  bool premultiplied_ = false;
  Uint32 textureFormat_ = SDL_PIXELFORMAT_RGBA32;
  bool software_ = false;
};

// The SDL graphics behind g, or null for another implementation.
SdlGraphics* asSdl(Graphics& g);

// RGBA bytes in memory order, whatever the machine's byte order.
constexpr Uint32 kRGBA = SDL_PIXELFORMAT_RGBA32;

// Notes the box around n vertices as drawn on a canvas, when it records what is drawn.
void noteVertices(const Canvas& canvas, const SDL_Vertex* v, std::size_t n);

}  // namespace platform
