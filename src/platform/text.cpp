// Text: HarfBuzz shapes each line once in font units (so measuring works at any size, from any
// thread, without a rasteriser), FreeType rasterises glyphs into atlas pages kept per renderer
// and pixel size, and a line of text is drawn as one SDL_RenderGeometry batch of quads.
//
// A character the embedded font has no glyph for comes from a fallback face that fontconfig
// names (a sans-serif face that has it), found once per character and opened once per face;
// a line is shaped in runs, each in the face that has its characters. Shaped lines and atlas
// glyphs are kept as for the embedded font, so a steady frame never asks fontconfig anything.
#include "platform/text.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/draw_counts.h"
#include "platform/sdl_graphics.h"

namespace platform {

namespace {

// Pixel sizes drawn; larger ones are measured but not drawn.
constexpr double kMaxDrawSize = 512;
// Atlas pages are this square unless one glyph needs more.
constexpr int kPageSize = 512;
// Atlases (one per renderer and size) kept before the least recently used is dropped.
constexpr std::size_t kMaxAtlases = 40;
// Pages one atlas may hold before it starts over (characters from many scripts at one size).
constexpr std::size_t kMaxPagesPerAtlas = 8;
// Shaped lines kept before the cache starts over.
constexpr std::size_t kMaxShapedLines = 8192;
// Faces open at most: the embedded font and the fallbacks found.
constexpr int kMaxFaces = 16;
// Characters whose face is remembered before the memory starts over.
constexpr std::size_t kMaxRememberedChars = 16384;

struct ShapedGlyph {
  std::uint32_t gid;
  std::int32_t xAdvance, xOffset, yOffset;  // the embedded font's units
  std::uint32_t face = 0;                   // 0: the embedded font
};

// One face glyphs come from: the embedded font (face 0) or a fallback font file.
struct Face {
  std::string file;  // empty for the embedded font
  int index = 0;
  hb_blob_t* blob = nullptr;
  hb_face_t* hbFace = nullptr;
  hb_font_t* hbFont = nullptr;  // immutable once made: shapes from any thread
  int upem = 1000;
  FT_Face ft = nullptr;  // rasterises, under the draw lock; a fallback's is opened on first draw
  bool ftFailed = false;
  bool has(char32_t cp) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(hbFont, cp, &g) != 0;
  }
};

bool fontconfigReady() {
  static const bool ready = FcInit() == FcTrue;
  return ready;
}

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  std::int64_t advance = 0;  // font units
};

struct GlyphSlot {
  int page = -1;  // -1: nothing to draw (a space)
  int x = 0, y = 0, w = 0, h = 0;
  int left = 0, top = 0;
};

struct Atlas {
  std::shared_ptr<RendererCore> core;
  double size = 0;
  std::uint64_t lastUse = 0;
  std::vector<std::shared_ptr<TextureHandle>> pages;
  std::vector<int> pageW, pageH;
  int penX = 0, penY = 0, rowH = 0;
  std::unordered_map<std::uint64_t, GlyphSlot> glyphs;  // by face << 32 | glyph id
};

struct HbBufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

hb_buffer_t* threadBuffer() {
  thread_local std::unique_ptr<hb_buffer_t, HbBufferDeleter> buf(hb_buffer_create());
  return buf.get();
}

// Drops control characters (tabs become spaces) so that they never show as missing glyphs.
std::string cleanLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char ch : line) {
    const auto u = static_cast<unsigned char>(ch);
    if (u == '\t')
      out.push_back(' ');
    else if (u >= 0x20 && u != 0x7f)
      out.push_back(ch);
  }
  return out;
}

template <class F>
void forEachLine(std::string_view s, F&& f) {
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = s.find('\n', start);
    std::string_view line = s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

int ceilPixels(double v) {
  if (!(v > 0)) return 0;
  v = std::ceil(v - 1e-7);
  return v > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() / 2 : static_cast<int>(v);
}

class FontImpl final : public Font {
 public:
  ~FontImpl() override {
    const int faces = faceCount_.load();
    {
      std::lock_guard lock(drawMu_);
      atlases_.clear();
      for (int i = 1; i < faces; ++i)
        if (faces_[i]->ft != nullptr) FT_Done_Face(faces_[i]->ft);
      if (ftFace_ != nullptr) FT_Done_Face(ftFace_);
      if (ft_ != nullptr) FT_Done_FreeType(ft_);
    }
    for (int i = 1; i < faces; ++i) {
      hb_font_destroy(faces_[i]->hbFont);
      hb_face_destroy(faces_[i]->hbFace);
      hb_blob_destroy(faces_[i]->blob);
    }
    if (hbFont_ != nullptr) hb_font_destroy(hbFont_);
    if (hbFace_ != nullptr) hb_face_destroy(hbFace_);
    if (blob_ != nullptr) hb_blob_destroy(blob_);
  }

  static base::Result<std::unique_ptr<Font>> create(std::span<const std::uint8_t> ttf) {
    if (ttf.size() < 12 || ttf.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
      return base::makeError("font data is empty or too large");
    auto f = std::unique_ptr<FontImpl>(new FontImpl());
    if (FT_Init_FreeType(&f->ft_) != 0) return base::makeError("cannot start FreeType");
    if (FT_New_Memory_Face(f->ft_, ttf.data(), static_cast<FT_Long>(ttf.size()), 0, &f->ftFace_) != 0)
      return base::makeError("font data cannot be parsed");
    if (!FT_IS_SCALABLE(f->ftFace_) || f->ftFace_->units_per_EM == 0)
      return base::makeError("font has no scalable outlines");
    f->upem_ = f->ftFace_->units_per_EM;
    f->ascender_ = f->ftFace_->ascender;
    f->descender_ = -static_cast<double>(f->ftFace_->descender);
    f->blob_ = hb_blob_create(reinterpret_cast<const char*>(ttf.data()), static_cast<unsigned>(ttf.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    f->hbFace_ = hb_face_create(f->blob_, 0);
    f->hbFont_ = hb_font_create(f->hbFace_);
    if (hb_face_get_glyph_count(f->hbFace_) == 0) return base::makeError("font has no glyphs");
    hb_font_set_scale(f->hbFont_, f->upem_, f->upem_);
    hb_font_make_immutable(f->hbFont_);
    auto own = std::make_unique<Face>();
    own->blob = f->blob_, own->hbFace = f->hbFace_, own->hbFont = f->hbFont_, own->upem = f->upem_, own->ft = f->ftFace_;
    f->faces_[0] = std::move(own);  // the members above own its parts
    f->faceCount_.store(1);
    return std::unique_ptr<Font>(std::move(f));
  }

  int textWidth(std::string_view s, double size) override {
    if (!(size > 0) || !std::isfinite(size)) return 0;
    std::int64_t widest = 0;
    forEachLine(s, [&](std::string_view line) { widest = std::max(widest, shape(line)->advance); });
    return ceilPixels(static_cast<double>(widest) * size / upem_);
  }

  int lineHeight(double size) override {
    if (!(size > 0) || !std::isfinite(size)) return 0;
    return ceilPixels((ascender_ + descender_) * size / upem_);
  }

  int ascent(double size) override {
    if (!(size > 0) || !std::isfinite(size)) return 0;
    return ceilPixels(ascender_ * size / upem_);
  }

  int atlasPages() const override {
    std::lock_guard lock(drawMu_);
    return static_cast<int>(pagesHeld());
  }

  // Atlas pages over every size and renderer. Under drawMu_.
  std::size_t pagesHeld() const {
    std::size_t n = 0;
    for (const auto& a : atlases_) n += a->pages.size();
    return n;
  }

  void draw(Canvas& canvas, std::string_view s, float x, float y, Color c, double size) override {
    if (c.a == 0 || !(size > 0) || size > kMaxDrawSize || !(std::fabs(x) < 1e6f) || !(std::fabs(y) < 1e6f)) return;
    SdlGraphics* sg = asSdl(canvas.graphics());
    if (sg == nullptr || !sg->core()->alive) return;
    ++drawCounts().textDraws;
    const double scale = size / upem_;
    const int lh = lineHeight(size);
    const SDL_Color col{c.r, c.g, c.b, c.a};

    std::lock_guard lock(drawMu_);
    Atlas& atlas = atlasFor(*sg, size);
    for (auto& v : pageVerts_) v.clear();
    for (auto& v : pageIdx_) v.clear();
    double baseline = std::round(y) + ascent(size);
    forEachLine(s, [&](std::string_view line) {
      auto shaped = shape(line);
      double pen = x;
      for (const auto& g : shaped->glyphs) {
        const GlyphSlot& slot = glyph(*sg, atlas, g.face, g.gid);
        if (slot.page >= 0) {
          const float x0 = static_cast<float>(std::round(pen + g.xOffset * scale) + slot.left);
          const float y0 = static_cast<float>(std::round(baseline - g.yOffset * scale) - slot.top);
          addQuad(atlas, slot, x0, y0, col);
        }
        pen += g.xAdvance * scale;
      }
      baseline += lh;
    });
    if (!sg->bindTarget(canvas.target(), canvas.clip())) return;
    SDL_Renderer* r = sg->renderer();
    for (std::size_t p = 0; p < pageVerts_.size() && p < atlas.pages.size(); ++p) {
      if (pageIdx_[p].empty() || !atlas.pages[p]->live()) continue;
      SDL_RenderGeometry(r, atlas.pages[p]->tex, pageVerts_[p].data(), static_cast<int>(pageVerts_[p].size()),
                         pageIdx_[p].data(), static_cast<int>(pageIdx_[p].size()));
      noteVertices(canvas, pageVerts_[p].data(), pageVerts_[p].size());
    }
  }

 private:
  FontImpl() = default;

  std::shared_ptr<const ShapedLine> shape(std::string_view rawLine) {
    std::string line = cleanLine(rawLine);
    {
      std::lock_guard lock(shapeMu_);
      auto it = shaped_.find(line);
      if (it != shaped_.end()) return it->second;
    }
    auto out = std::make_shared<ShapedLine>();
    if (!line.empty()) {
      // Runs of characters by the face that has them; a character every face lacks stays in
      // the embedded font (its missing-glyph box), one that the run's face also has (a space,
      // a comma) stays in the run.
      std::size_t runStart = 0;
      std::uint32_t runFace = 0;
      for (std::size_t i = 0; i < line.size();) {
        std::size_t len = 1;
        const int cp = base::decodeUtf8(line, i, len);
        std::uint32_t f = cp < 0 ? 0 : faceFor(static_cast<char32_t>(cp));
        if (cp >= 0 && i > runStart && f != runFace && face(runFace).has(static_cast<char32_t>(cp))) f = runFace;
        if (i > runStart && f != runFace) {
          shapeRun(line, runStart, i, runFace, *out);
          runStart = i;
        }
        runFace = f;
        i += len;
      }
      shapeRun(line, runStart, line.size(), runFace, *out);
    }
    std::lock_guard lock(shapeMu_);
    if (shaped_.size() >= kMaxShapedLines) shaped_.clear();
    shaped_.emplace(std::move(line), out);
    return out;
  }

  const Face& face(std::uint32_t i) const { return *faces_[i]; }

  // Shapes line[begin, end) (the whole line as context) in face f, appending its glyphs with
  // their positions in the embedded font's units.
  void shapeRun(const std::string& line, std::size_t begin, std::size_t end, std::uint32_t f, ShapedLine& out) {
    if (end <= begin) return;
    const Face& fc = face(f);
    const double toOurs = static_cast<double>(upem_) / fc.upem;
    const auto units = [&](hb_position_t v) {
      return f == 0 ? static_cast<std::int32_t>(v) : static_cast<std::int32_t>(std::lround(v * toOurs));
    };
    hb_buffer_t* buf = threadBuffer();
    hb_buffer_reset(buf);
    // Invalid UTF-8 comes out as U+FFFD, never as a crash.
    hb_buffer_add_utf8(buf, line.data(), static_cast<int>(line.size()), static_cast<unsigned>(begin),
                       static_cast<int>(end - begin));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(fc.hbFont, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    out.glyphs.reserve(out.glyphs.size() + n);
    for (unsigned i = 0; i < n; ++i) {
      out.glyphs.push_back(
          ShapedGlyph{info[i].codepoint, units(pos[i].x_advance), units(pos[i].x_offset), units(pos[i].y_offset), f});
      out.advance += units(pos[i].x_advance);
    }
  }

  // The face for a character: the embedded font when it has it, else the fallback that has
  // it (looked up once per character), else the embedded font.
  std::uint32_t faceFor(char32_t cp) {
    if (cp < 0x80 || face(0).has(cp)) return 0;
    std::lock_guard lock(fallbackMu_);
    if (const auto it = faceOf_.find(cp); it != faceOf_.end()) return it->second;
    const std::uint32_t f = findFallback(cp);
    if (faceOf_.size() >= kMaxRememberedChars) faceOf_.clear();
    faceOf_.emplace(cp, f);
    return f;
  }

  // Asks fontconfig for a scalable sans-serif face holding cp; 0 when there is none (or no
  // room for another face). Under fallbackMu_.
  std::uint32_t findFallback(char32_t cp) {
    if (!fontconfigReady()) return 0;
    FcPattern* want = FcPatternCreate();
    if (want == nullptr) return 0;
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, cp);
    FcPatternAddCharSet(want, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddBool(want, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* got = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    if (got == nullptr) return 0;
    std::uint32_t f = 0;
    FcChar8* file = nullptr;
    FcCharSet* has = nullptr;
    int index = 0;
    if (FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetCharSet(got, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, cp)) {
      FcPatternGetInteger(got, FC_INDEX, 0, &index);
      f = openFace(reinterpret_cast<const char*>(file), index);
      if (f != 0 && !face(f).has(cp)) f = 0;
    }
    FcPatternDestroy(got);
    return f;
  }

  // The face of a font file (opened once); 0 when it cannot be opened. Under fallbackMu_.
  std::uint32_t openFace(const std::string& file, int index) {
    const int n = faceCount_.load();
    for (int i = 1; i < n; ++i)
      if (faces_[i]->file == file && faces_[i]->index == index) return static_cast<std::uint32_t>(i);
    if (n >= kMaxFaces || index < 0) return 0;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (blob == nullptr) return 0;
    hb_face_t* hf = hb_face_create(blob, static_cast<unsigned>(index));
    const unsigned upem = hb_face_get_upem(hf);
    if (hb_face_get_glyph_count(hf) == 0 || upem == 0) {
      hb_face_destroy(hf);
      hb_blob_destroy(blob);
      return 0;
    }
    hb_font_t* font = hb_font_create(hf);
    hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
    hb_font_make_immutable(font);
    auto fc = std::make_unique<Face>();
    fc->file = file, fc->index = index, fc->blob = blob, fc->hbFace = hf, fc->hbFont = font;
    fc->upem = static_cast<int>(upem);
    faces_[static_cast<std::size_t>(n)] = std::move(fc);
    faceCount_.store(n + 1);
    base::logf("Text: characters the built-in font lacks come from %s", file);
    return static_cast<std::uint32_t>(n);
  }

  Atlas& atlasFor(SdlGraphics& sg, double size) {
    ++useClock_;
    Atlas* found = nullptr;
    std::erase_if(atlases_, [](const std::unique_ptr<Atlas>& a) { return !a->core->alive; });
    for (auto& a : atlases_)
      if (a->core == sg.core() && a->size == size) found = a.get();
    // Pages are bounded over all atlases: the least recently used atlases go first, then an
    // atlas that filled too many pages on its own starts over. Only here, before a draw takes
    // slots from the atlas, so that no slot of a draw under way is dropped.
    while (pagesHeld() > static_cast<std::size_t>(Font::kMaxAtlasPages)) {
      auto oldest = atlases_.end();
      for (auto it = atlases_.begin(); it != atlases_.end(); ++it)
        if (it->get() != found && !(*it)->pages.empty() && (oldest == atlases_.end() || (*it)->lastUse < (*oldest)->lastUse))
          oldest = it;
      if (oldest == atlases_.end()) break;
      atlases_.erase(oldest);
    }
    if (found != nullptr && found->pages.size() > kMaxPagesPerAtlas) {
      found->pages.clear();
      found->pageW.clear();
      found->pageH.clear();
      found->glyphs.clear();
      found->penX = found->penY = found->rowH = 0;
    }
    if (found == nullptr) {
      if (atlases_.size() >= kMaxAtlases) {
        auto oldest = std::min_element(atlases_.begin(), atlases_.end(),
                                       [](const auto& l, const auto& r) { return l->lastUse < r->lastUse; });
        atlases_.erase(oldest);
      }
      auto a = std::make_unique<Atlas>();
      a->core = sg.core();
      a->size = size;
      found = a.get();
      atlases_.push_back(std::move(a));
    }
    found->lastUse = useClock_;
    return *found;
  }

  // Finds room for a w×h glyph (with a pixel of margin); -1 when no page can be made.
  int place(SdlGraphics& sg, Atlas& a, int w, int h, int& outX, int& outY) {
    const int need = std::max(w, h) + 2;
    auto newPage = [&](int side) {
      auto t = sg.createTexture(side, side, SDL_TEXTUREACCESS_STATIC);
      if (!t) return false;
      std::vector<std::uint8_t> zero(static_cast<std::size_t>(side) * side * 4, 0);
      sg.uploadRGBA((*t)->tex, nullptr, zero.data(), side * 4);
      a.pages.push_back(std::move(*t));
      a.pageW.push_back(side);
      a.pageH.push_back(side);
      a.penX = 1;
      a.penY = 1;
      a.rowH = 0;
      return true;
    };
    if (a.pages.empty() || need > a.pageW.back()) {
      if (!newPage(std::max(kPageSize, need))) return -1;
    }
    int p = static_cast<int>(a.pages.size()) - 1;
    if (a.penX + w + 1 > a.pageW[p]) {
      a.penX = 1;
      a.penY += a.rowH + 1;
      a.rowH = 0;
    }
    if (a.penY + h + 1 > a.pageH[p]) {
      if (!newPage(std::max(kPageSize, need))) return -1;
      p = static_cast<int>(a.pages.size()) - 1;
    }
    outX = a.penX;
    outY = a.penY;
    a.penX += w + 1;
    a.rowH = std::max(a.rowH, h);
    return p;
  }

  // The face's FreeType face, opened on first use; null when it cannot be. Under drawMu_.
  FT_Face rasteriser(std::uint32_t f) {
    Face& fc = *faces_[f];
    if (fc.ft == nullptr && !fc.ftFailed &&
        FT_New_Face(ft_, fc.file.c_str(), static_cast<FT_Long>(fc.index), &fc.ft) != 0) {
      fc.ft = nullptr;
      fc.ftFailed = true;
      base::logf("Text: cannot read the fallback font %s", fc.file);
    }
    return fc.ft;
  }

  const GlyphSlot& glyph(SdlGraphics& sg, Atlas& a, std::uint32_t f, std::uint32_t gid) {
    const std::uint64_t key = (static_cast<std::uint64_t>(f) << 32) | gid;
    auto it = a.glyphs.find(key);
    if (it != a.glyphs.end()) return it->second;
    GlyphSlot slot;
    FT_Face ftFace = rasteriser(f);
    if (ftFace != nullptr && FT_Set_Char_Size(ftFace, 0, static_cast<FT_F26Dot6>(std::lround(a.size * 64)), 72, 72) == 0 &&
        FT_Load_Glyph(ftFace, gid, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot gs = ftFace->glyph;
      const FT_Bitmap& bm = gs->bitmap;
      const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
      if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        int px = 0, py = 0;
        const int page = place(sg, a, w, h, px, py);
        if (page >= 0) {
          std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
          for (int yy = 0; yy < h; ++yy) {
            const std::uint8_t* row = bm.buffer + static_cast<std::ptrdiff_t>(yy) * bm.pitch;
            for (int xx = 0; xx < w; ++xx) {
              std::uint8_t* o = &rgba[(static_cast<std::size_t>(yy) * w + xx) * 4];
              o[0] = o[1] = o[2] = 255;
              o[3] = row[xx];
            }
          }
          SDL_Rect dst{px, py, w, h};
          sg.uploadRGBA(a.pages[page]->tex, &dst, rgba.data(), w * 4);
          slot = GlyphSlot{page, px, py, w, h, gs->bitmap_left, gs->bitmap_top};
        }
      }
    }
    return a.glyphs.emplace(key, slot).first->second;
  }

  void addQuad(const Atlas& a, const GlyphSlot& g, float x0, float y0, SDL_Color col) {
    const std::size_t p = static_cast<std::size_t>(g.page);
    if (pageVerts_.size() <= p) {
      pageVerts_.resize(p + 1);
      pageIdx_.resize(p + 1);
    }
    const float iw = 1.0f / a.pageW[p], ih = 1.0f / a.pageH[p];
    const float u0 = g.x * iw, v0 = g.y * ih, u1 = (g.x + g.w) * iw, v1 = (g.y + g.h) * ih;
    const float x1 = x0 + g.w, y1 = y0 + g.h;
    auto& v = pageVerts_[p];
    const int base = static_cast<int>(v.size());
    v.push_back(SDL_Vertex{SDL_FPoint{x0, y0}, col, SDL_FPoint{u0, v0}});
    v.push_back(SDL_Vertex{SDL_FPoint{x1, y0}, col, SDL_FPoint{u1, v0}});
    v.push_back(SDL_Vertex{SDL_FPoint{x1, y1}, col, SDL_FPoint{u1, v1}});
    v.push_back(SDL_Vertex{SDL_FPoint{x0, y1}, col, SDL_FPoint{u0, v1}});
    auto& idx = pageIdx_[p];
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
  }

  int upem_ = 1000;
  double ascender_ = 0, descender_ = 0;  // font units, both positive
  hb_blob_t* blob_ = nullptr;
  hb_face_t* hbFace_ = nullptr;
  hb_font_t* hbFont_ = nullptr;

  std::mutex shapeMu_;
  std::unordered_map<std::string, std::shared_ptr<const ShapedLine>> shaped_;

  // Faces 0..faceCount_-1 are set and stay put; fallbacks are added under fallbackMu_.
  std::array<std::unique_ptr<Face>, kMaxFaces> faces_;
  std::atomic<int> faceCount_{0};
  std::mutex fallbackMu_;
  std::unordered_map<char32_t, std::uint32_t> faceOf_;  // a character's face, once looked up

  mutable std::mutex drawMu_;  // FreeType, atlases and the draw scratch buffers
  FT_Library ft_ = nullptr;
  FT_Face ftFace_ = nullptr;
  std::vector<std::unique_ptr<Atlas>> atlases_;
  std::uint64_t useClock_ = 0;
  std::vector<std::vector<SDL_Vertex>> pageVerts_;
  std::vector<std::vector<int>> pageIdx_;
};

}  // namespace

base::Result<std::unique_ptr<Font>> Font::load(std::span<const std::uint8_t> ttf) { return FontImpl::create(ttf); }

}  // namespace platform
