/*
 * Carries the SDL side of drawing: colour and matrix arithmetic, textures behind images, the
 * renderer's state, and PNG coding. PNG bytes are decoded to straight RGBA, uploaded into a
 * render-target texture and wrapped as an image, and reading back takes the reverse path through
 * bindTarget. Texture handles and the renderer object share one core whose alive flag tells a
 * handle whether its texture may still be destroyed. Failures come back as results carrying SDL's
 * message.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/draw_counts.h"
#include "platform/sdl_graphics.h"

namespace platform {

namespace {

// SDL keeps just its latest error text, so call this straight after the failing call, before other
// SDL work can replace it.
std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

void initImageOnce() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

// Colour and alpha both become source + target × (1 − source alpha). A component of 128 at alpha
// 128 over a target of 200 gives 128 + 200 × 127/255, about 228.
SDL_BlendMode premultipliedBlendMode() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Largest picture decoded or written, in pixels a side: far above any asset, low enough that a
// corrupt header cannot ask for gigabytes.
constexpr int kMaxPixelsSide = 16384;

}  // namespace

// --- colour and transforms ---

Color fromPremultiplied(int r, int g, int b, int a) {
  a = std::clamp(a, 0, 255);
  // Zero alpha leaves no colour to recover, and returning here also keeps the division below from
  // dividing by zero.
  if (a == 0) return Color{0, 0, 0, 0};
  auto un = [a](int v) {
    // A component above its alpha is cut to the alpha, so the quotient stays within 0 to 255.
    v = std::clamp(v, 0, a);
    // Adding a / 2 rounds to nearest: v = 50 at a = 128 gives (12750 + 64) / 128 = 100, where
    // plain division would give 99.
    return static_cast<std::uint8_t>((v * 255 + a / 2) / a);
  };
  return Color{un(r), un(g), un(b), static_cast<std::uint8_t>(a)};
}

Affine& Affine::translate(double dx, double dy) {
  tx += dx;
  ty += dy;
  return *this;
}

// Scaling comes after the transform so far, so it multiplies the whole x row (a, c, tx) and y row
// (b, d, ty), offsets included: translate(10, 0) then scale(2, 1) leaves tx at 20.
Affine& Affine::scale(double sx, double sy) {
  a *= sx;
  c *= sx;
  tx *= sx;
  b *= sy;
  d *= sy;
  ty *= sy;
  return *this;
}

Affine& Affine::rotate(double radians) {
  const double cs = std::cos(radians), sn = std::sin(radians);
  // The fields are in the order a, b, c, d, so x' = cs·x − sn·y and y' = sn·x + cs·y. A quarter
  // turn takes (1, 0) to (0, 1), which is clockwise on screen as y points down.
  Affine r{cs, sn, -sn, cs, 0, 0};
  return concat(r);
}

Affine& Affine::concat(const Affine& n) {
  // this := n ∘ this
  const Affine m = *this;
  // The sums read the copy m because the members are overwritten one after another; the new b, for
  // one, still needs the old a.
  a = n.a * m.a + n.c * m.b;
  b = n.b * m.a + n.d * m.b;
  c = n.a * m.c + n.c * m.d;
  d = n.b * m.c + n.d * m.d;
  // The old offset goes through n's linear part before n's own offset is added, which is what
  // makes n act second.
  tx = n.a * m.tx + n.c * m.ty + n.tx;
  ty = n.b * m.tx + n.d * m.ty + n.ty;
  return *this;
}

PointF Affine::apply(double x, double y) const {
  return PointF{static_cast<float>(a * x + c * y + tx), static_cast<float>(b * x + d * y + ty)};
}

// --- images ---

void TextureHandle::destroy() {
  // Destroying a renderer also frees its textures, so once the core is no longer alive the pointer
  // is merely dropped. Clearing it makes a second call harmless and tells every image sharing this
  // handle that the texture is gone.
  if (tex != nullptr && core && core->alive) SDL_DestroyTexture(tex);
  tex = nullptr;
}

bool Image::valid() const { return tex_ && tex_->live(); }

Image Image::sub(Rect r) const {
  if (!tex_) return Image();
  // The edges are clamped, not the size, so a part hanging over the left is cut instead of
  // shifted: x = −10, w = 30 gives columns 0 to 20. A rectangle wholly outside gives an empty
  // view.
  const int x0 = std::clamp(r.x, 0, rect_.w), y0 = std::clamp(r.y, 0, rect_.h);
  const int x1 = std::clamp(r.x + std::max(r.w, 0), x0, rect_.w);
  const int y1 = std::clamp(r.y + std::max(r.h, 0), y0, rect_.h);
  // Adding this image's own origin keeps views of views in texture coordinates: (5, 5) inside a
  // view at (32, 0) becomes (37, 5).
  return Image(tex_, Rect{rect_.x + x0, rect_.y + y0, x1 - x0, y1 - y0});
}

void Image::release() {
  if (tex_) tex_->destroy();
}

void Image::setBlend(Blend b) {
  if (!valid()) return;
  SDL_BlendMode m = SDL_BLENDMODE_BLEND;
  if (b == Blend::None) m = SDL_BLENDMODE_NONE;
  if (b == Blend::Add) m = SDL_BLENDMODE_ADD;
  if (b == Blend::Premultiplied) m = premultipliedBlendMode();
  // A renderer that cannot blend so refuses the mode: the texture keeps straight alpha.
  if (SDL_SetTextureBlendMode(tex_->tex, m) != 0) SDL_SetTextureBlendMode(tex_->tex, SDL_BLENDMODE_BLEND);
}

// --- the SDL renderer ---

SdlGraphics::SdlGraphics(SDL_Renderer* renderer, SDL_Surface* ownedSurface)
    : core_(std::make_shared<RendererCore>()), surface_(ownedSurface) {
  // From here the renderer and the surface belong to this object, and the destructor frees them. A
  // null renderer leaves the core not alive, so createTexture refuses.
  core_->renderer = renderer;
  core_->alive = renderer != nullptr;
  SDL_RendererInfo info;
  if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) {
    // A limit that is not positive counts as unlimited and becomes kMaxPixelsSide. The smaller
    // side then serves for both: 8192 by 4096 gives 4096.
    int m = std::min(info.max_texture_width > 0 ? info.max_texture_width : kMaxPixelsSide,
                     info.max_texture_height > 0 ? info.max_texture_height : kMaxPixelsSide);
    maxTexture_ = std::min(m, kMaxPixelsSide);
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
      // Textures of the software renderer hold ARGB words, so uploadRGBA has to convert the
      // incoming bytes for it.
      textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
      software_ = true;
    }
  }
  // Renderers refuse blend modes they cannot do (the software one every custom mode).
  premultipliedMode_ = premultipliedBlendMode();
  if (renderer != nullptr) {
    // Support is probed by setting the mode once and looking at the result; the next line puts the
    // ordinary blend mode back.
    premultiplied_ = SDL_SetRenderDrawBlendMode(renderer, premultipliedMode_) == 0;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  }
}

SDL_BlendMode SdlGraphics::blendMode(Blend b) const {
  switch (b) {
    case Blend::None: return SDL_BLENDMODE_NONE;
    case Blend::Add: return SDL_BLENDMODE_ADD;
    case Blend::Premultiplied: return premultiplied_ ? premultipliedMode_ : SDL_BLENDMODE_BLEND;
    default: return SDL_BLENDMODE_BLEND;
  }
}

SdlGraphics::~SdlGraphics() {
  // The renderer goes before the surface, as a software renderer draws on that memory. Handles
  // that outlive this object keep the core through their shared pointer and see the cleared flag.
  if (core_->renderer != nullptr) SDL_DestroyRenderer(core_->renderer);
  core_->alive = false;
  core_->renderer = nullptr;
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

SdlGraphics* asSdl(Graphics& g) { return dynamic_cast<SdlGraphics*>(&g); }

std::string SdlGraphics::rendererName() const {
  SDL_RendererInfo info;
  if (core_->renderer == nullptr || SDL_GetRendererInfo(core_->renderer, &info) != 0) return "none";
  return info.name != nullptr ? info.name : "unknown";
}

bool SdlGraphics::owns(const Image& img) const {
  const auto& h = img.handle();
  // Comparing cores refuses an image made by another renderer, whose texture cannot be used with
  // this one.
  return h && h->live() && h->core == core_;
}

// Prepares the renderer for drawing on an image; false means the caller must not draw. Target,
// viewport and clip are each compared first and set only on a difference, so repeated draws on one
// image change no state.
bool SdlGraphics::bindTarget(const Image& img, const std::optional<Rect>& clip) {
  if (!owns(img)) return false;
  SDL_Texture* tex = img.handle()->tex;
  const Rect r = img.rect();
  if (r.w <= 0 || r.h <= 0) return false;
  if (clip && (clip->w <= 0 || clip->h <= 0)) return false;  // nothing of the target is left
  SDL_Renderer* ren = core_->renderer;
  if (SDL_GetRenderTarget(ren) != tex && SDL_SetRenderTarget(ren, tex) != 0) return false;
  // The viewport is read after the target switch, since switching can change it. Set to the
  // image's rectangle, it moves the origin to a sub-image's corner: (0, 0) on a view at (32, 0)
  // lands on texture pixel (32, 0).
  SDL_Rect vp;
  SDL_RenderGetViewport(ren, &vp);
  if (vp.x != r.x || vp.y != r.y || vp.w != r.w || vp.h != r.h) {
    SDL_Rect want{r.x, r.y, r.w, r.h};
    SDL_RenderSetViewport(ren, &want);
  }
  // The clip is relative to the viewport, so canvas coordinates serve as they are. The renderer
  // keeps one clip across targets: set it whenever it differs from what this draw wants.
  const bool on = SDL_RenderIsClipEnabled(ren) == SDL_TRUE;
  if (clip) {
    SDL_Rect have;
    SDL_RenderGetClipRect(ren, &have);
    if (!on || have.x != clip->x || have.y != clip->y || have.w != clip->w || have.h != clip->h) {
      SDL_Rect want{clip->x, clip->y, clip->w, clip->h};
      SDL_RenderSetClipRect(ren, &want);
    }
  } else if (on) {
    SDL_RenderSetClipRect(ren, nullptr);
  }
  return true;
}

void SdlGraphics::bindWindow() {
  // A null target means the renderer's default one, and the null viewport then covers it whole;
  // the target must be switched first so that the viewport applies to it.
  SDL_SetRenderTarget(core_->renderer, nullptr);
  SDL_RenderSetViewport(core_->renderer, nullptr);
}

void SdlGraphics::setScaleMode(SDL_Texture* tex, Filter f) {
  const SDL_ScaleMode want = f == Filter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  SDL_ScaleMode have;
  if (SDL_GetTextureScaleMode(tex, &have) == 0 && have == want) return;
  // The scale mode belongs to the texture, not to a queued draw, so draws already waiting must run
  // before it changes or they could be sampled with the new filter.
  SDL_RenderFlush(core_->renderer);
  SDL_SetTextureScaleMode(tex, want);
}

base::Result<std::shared_ptr<TextureHandle>> SdlGraphics::createTexture(int w, int h, int access) {
  if (!core_->alive) return base::makeError("renderer is gone");
  if (w <= 0 || h <= 0 || w > maxTexture_ || h > maxTexture_)
    return base::makeError("image size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range");
  SDL_Texture* tex = SDL_CreateTexture(core_->renderer, textureFormat_, access, w, h);
  if (tex == nullptr) return base::makeError(sdlError("creating a texture"));
  auto handle = std::make_shared<TextureHandle>();
  handle->core = core_;
  handle->tex = tex;
  handle->w = w;
  handle->h = h;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  if (access == SDL_TEXTUREACCESS_TARGET) {
    if (!bindTarget(Image(handle, Rect{0, 0, w, h}))) return base::makeError(sdlError("drawing on a texture"));
    // A new target texture has undefined contents, so it is cleared to transparent. The texture
    // stays bound afterwards, which is why drawing elsewhere has to bind its own target.
    SDL_SetRenderDrawColor(core_->renderer, 0, 0, 0, 0);
    SDL_RenderClear(core_->renderer);
    // A batching renderer only queues the clear, while pixel uploads (SDL_UpdateTexture) go to
    // the texture at once: run the clear now, or it lands later and wipes what was uploaded.
    SDL_RenderFlush(core_->renderer);
  }
  return handle;
}

base::Result<Image> SdlGraphics::newImage(int w, int h) {
  auto t = createTexture(w, h, SDL_TEXTUREACCESS_TARGET);
  if (!t) return t.error();
  return Image(std::move(*t), Rect{0, 0, w, h});
}

base::Result<Image> SdlGraphics::imageFromRGBA(int w, int h, std::span<const std::uint8_t> rgba) {
  // The length must be exact, four bytes a pixel (2 × 3 needs 24). Multiplying as size_t keeps
  // large sizes from overflowing int.
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
    return base::makeError("pixel data does not match the image size");
  auto img = newImage(w, h);
  if (!img) return img;
  if (!uploadRGBA(img->handle()->tex, nullptr, rgba.data(), w * 4)) return base::makeError(sdlError("uploading pixels"));
  return img;
}

// Writes straight RGBA rows into a texture, directly if the formats agree and otherwise through a
// converted copy. A null rect means the whole texture, whose size is then queried.
bool SdlGraphics::uploadRGBA(SDL_Texture* tex, const SDL_Rect* rect, const std::uint8_t* rgba, int pitch) {
  ++drawCounts().uploads;
  if (textureFormat_ == kRGBA) return SDL_UpdateTexture(tex, rect, rgba, pitch) == 0;
  int w = 0, h = 0;
  if (rect != nullptr) {
    w = rect->w;
    h = rect->h;
  } else if (SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0) {
    return false;
  }
  if (w <= 0 || h <= 0) return true;
  // Converted rows are packed without gaps, so their pitch is w * 4 whatever pitch the source had.
  converted.resize(static_cast<std::size_t>(w) * h * 4);
  if (SDL_ConvertPixels(w, h, kRGBA, rgba, pitch, textureFormat_, converted.data(), w * 4) != 0) return false;
  return SDL_UpdateTexture(tex, rect, converted.data(), w * 4) == 0;
}

base::Status SdlGraphics::updateImage(const Image& img, std::span<const std::uint8_t> rgba) {
  if (!owns(img)) return base::makeError("image cannot be updated here");
  const Rect r = img.rect();
  if (r.w <= 0 || r.h <= 0 || rgba.size() != static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4)
    return base::makeError("pixel data does not match the image size");
  // A sub-image is written at its place in the shared texture, so other images overlapping that
  // area show the new pixels too.
  SDL_Rect rect{r.x, r.y, r.w, r.h};
  if (!uploadRGBA(img.handle()->tex, &rect, rgba.data(), r.w * 4))
    return base::makeError(sdlError("uploading pixels"));
  return {};
}

base::Result<Image> SdlGraphics::imageFromPNG(std::span<const std::uint8_t> png) {
  auto px = decodePNG(png);
  if (!px) return px.error();
  return imageFromRGBA(px->width, px->height, px->rgba);
}

base::Result<std::vector<std::uint8_t>> SdlGraphics::readPixels(const Image& img) {
  // An image without pixels gives an empty buffer here, and bindTarget then turns the read into an
  // error.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(img.width()) * static_cast<std::size_t>(img.height()) * 4);
  if (auto st = readPixelsInto(img, out); !st) return st.error();
  return out;
}

int sdlAllocations() { return SDL_GetNumAllocations(); }

PixelOrder SdlGraphics::nativeOrder() const {
  // ARGB words lie in memory as blue, green, red, alpha on a little-endian machine, where SDL's
  // BGRA32 names the same format.
  return textureFormat_ == SDL_PIXELFORMAT_BGRA32 ? PixelOrder::BGRA : PixelOrder::RGBA;
}

base::Status SdlGraphics::readPixelsInto(const Image& img, std::span<std::uint8_t> out, PixelOrder order) {
  const Rect r = img.rect();
  // Checked before the renderer is touched, since SDL gets only a pointer and a pitch and cannot
  // tell where the buffer ends.
  if (out.size() != static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4)
    return base::makeError("pixel buffer does not fit the image");
  if (!bindTarget(img)) return base::makeError("image cannot be read back");
  // Reading goes through the full target: reset the viewport so the rectangle is absolute.
  SDL_RenderSetViewport(core_->renderer, nullptr);
  SDL_Rect rect{r.x, r.y, r.w, r.h};
  const Uint32 format = order == PixelOrder::BGRA ? static_cast<Uint32>(SDL_PIXELFORMAT_BGRA32) : kRGBA;
  // SDL runs the queued draws before it reads, so the result holds what has been drawn so far, in
  // rows without padding.
  if (SDL_RenderReadPixels(core_->renderer, &rect, format, out.data(), r.w * 4) != 0)
    return base::makeError(sdlError("reading pixels"));
  return {};
}

base::Result<std::unique_ptr<Graphics>> Graphics::createOffscreen() {
  // A software renderer drawing on a memory surface needs no video driver and no display.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, kRGBA);
  if (surface == nullptr) return base::makeError(sdlError("creating a surface"));
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (r == nullptr) {
    // No SdlGraphics owns the surface yet, so it has to be freed here.
    SDL_FreeSurface(surface);
    return base::makeError(sdlError("creating the software renderer"));
  }
  return std::unique_ptr<Graphics>(std::make_unique<SdlGraphics>(r, surface));
}

// --- PNG ---

base::Result<PixelsRGBA> decodePNG(std::span<const std::uint8_t> png) {
  if (png.empty()) return base::makeError("empty PNG data");
  initImageOnce();
  // The stream borrows the bytes, which must stay in place until decoding ends. SDL takes an int
  // length, hence the cap.
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(std::min<std::size_t>(png.size(), INT32_MAX)));
  if (rw == nullptr) return base::makeError(sdlError("reading PNG data"));
  // The 1 hands the stream to SDL_image, which closes it on success and failure alike.
  SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, "PNG");
  if (s == nullptr) return base::makeError(std::string("decoding PNG: ") + IMG_GetError());
  if (s->w <= 0 || s->h <= 0 || s->w > kMaxPixelsSide || s->h > kMaxPixelsSide) {
    SDL_FreeSurface(s);
    return base::makeError("PNG size is out of range");
  }
  // PNG files may be palettised, grey or without alpha; converting gives the callers one layout,
  // and the first surface is no longer needed.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, kRGBA, 0);
  SDL_FreeSurface(s);
  if (conv == nullptr) return base::makeError(sdlError("converting PNG pixels"));
  PixelsRGBA out;
  out.width = conv->w;
  out.height = conv->h;
  out.rgba.resize(static_cast<std::size_t>(conv->w) * conv->h * 4);
  SDL_LockSurface(conv);
  // Rows are copied one at a time because the surface's pitch may exceed w * 4, while the output
  // has no padding.
  for (int y = 0; y < conv->h; ++y)
    std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * conv->w * 4,
                static_cast<const std::uint8_t*>(conv->pixels) + static_cast<std::size_t>(y) * conv->pitch,
                static_cast<std::size_t>(conv->w) * 4);
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return out;
}

namespace {
// The pixels as a surface that borrows them (freed by the caller), after checking their size.
base::Result<SDL_Surface*> wrapPixels(const PixelsRGBA& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > kMaxPixelsSide || pixels.height > kMaxPixelsSide ||
      pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
    return base::makeError("pixel data does not match the image size");
  initImageOnce();
  // The surface refers to the caller's memory, so the pixels must outlive it, and freeing it
  // leaves them alone. The cast is needed for SDL's signature; saving a PNG just reads them.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                                      pixels.height, 32, pixels.width * 4, kRGBA);
  if (s == nullptr) return base::makeError(sdlError("wrapping pixels"));
  return s;
}
}  // namespace

base::Status writePNG(const std::string& path, const PixelsRGBA& pixels) {
  auto wrapped = wrapPixels(pixels);
  if (!wrapped) return wrapped.error();
  SDL_Surface* s = *wrapped;
  const int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return base::makeError("writing " + path + ": " + IMG_GetError());
  return base::Status::success();
}

base::Result<std::string> encodePNG(const PixelsRGBA& pixels) {
  auto wrapped = wrapPixels(pixels);
  if (!wrapped) return wrapped.error();
  SDL_Surface* s = *wrapped;
  // A write-only stream that appends to a string.
  std::string out;
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) {
    SDL_FreeSurface(s);
    return base::makeError(sdlError("making a memory stream"));
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  // The callbacks reach the string through this pointer, so it must live until the stream is
  // closed, which happens inside the save call below.
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* ctx) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size()); };
  rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
    const auto size = static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    // The string can only grow at its end, so that is the sole position allowed. After 100 bytes,
    // asking for the current position gives 100, seeking to 100 succeeds and seeking to 0 fails.
    if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return size;
    if (whence == RW_SEEK_SET && offset == size) return size;
    return -1;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t num) -> size_t {
    static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(data), size * num);
    // SDL expects the number of items written, not bytes.
    return num;
  };
  rw->close = [](SDL_RWops* ctx) -> int {
    // Frees the stream alone; the string belongs to encodePNG and is returned after this.
    SDL_FreeRW(ctx);
    return 0;
  };
  // The 1 makes SDL_image close the stream, so rw must not be used or freed afterwards.
  const int rc = IMG_SavePNG_RW(s, rw, 1);
  SDL_FreeSurface(s);
  // Empty output counts as a failure even when the save reports success.
  if (rc != 0 || out.empty()) return base::makeError(std::string("encoding PNG: ") + IMG_GetError());
  return out;
}

}  // namespace platform
