// Text measuring and drawing with the embedded font.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/embedded.h"
#include "platform/graphics.h"
#include "platform/text.h"

namespace platform {
namespace {

std::unique_ptr<Font> loadFont() {
  auto bytes = embeddedFile("fonts/NotoSans-Regular.ttf");
  EXPECT_TRUE(bytes.has_value());
  if (!bytes) return nullptr;
  auto f = Font::load(*bytes);
  EXPECT_TRUE(f.ok()) << (f.ok() ? "" : f.error().message);
  return f.ok() ? std::move(f).value() : nullptr;
}

TEST(Text, MeasuresGrowWithSizeAndFollowLines) {
  auto font = loadFont();
  ASSERT_TRUE(font);
  const std::string s = "Swimlets feed, breed and evolve";
  int prevW = 0, prevH = 0;
  for (double size : {8.0, 12.0, 14.0, 14.5, 16.0, 21.0, 24.0, 33.6}) {
    SCOPED_TRACE(size);
    const int w = font->textWidth(s, size), h = font->lineHeight(size);
    EXPECT_GT(w, prevW);
    EXPECT_GE(h, prevH);
    // Noto Sans: ascent + descent is about 1.36 em; average advance about half an em.
    EXPECT_NEAR(h, 1.362 * size, 1.0);
    EXPECT_GT(w, 0.4 * size * s.size());
    EXPECT_LT(w, 0.7 * size * s.size());
    EXPECT_LT(font->ascent(size), h);
    prevW = w;
    prevH = h;
  }
  // Fractional sizes are honoured, not rounded to whole points.
  EXPECT_LT(font->textWidth(s, 14.0), font->textWidth(s, 14.5));
  // Widths add up (up to rounding) and the widest line counts.
  EXPECT_NEAR(font->textWidth("abcdef", 20), font->textWidth("abc", 20) + font->textWidth("def", 20), 1);
  EXPECT_EQ(font->textWidth("short\n" + s, 14), font->textWidth(s, 14));
  EXPECT_EQ(font->textWidth("", 14), 0);
  EXPECT_EQ(font->textWidth(s, 0), 0);
  EXPECT_EQ(font->textWidth(s, -3), 0);
  EXPECT_EQ(font->lineHeight(std::nan("")), 0);
  // Invalid UTF-8 and control bytes measure without trouble.
  EXPECT_GT(font->textWidth("a\xff\xfe\x80z\x01", 14), 0);
  EXPECT_FALSE(Font::load(std::span<const std::uint8_t>()).ok());
  const std::vector<std::uint8_t> junk(100, 7);
  EXPECT_FALSE(Font::load(junk).ok());
}

TEST(Text, DrawnTextStaysInsideItsMeasuredBox) {
  auto font = loadFont();
  ASSERT_TRUE(font);
  auto g = Graphics::createOffscreen();
  ASSERT_TRUE(g.ok());
  auto img = (*g)->newImage(300, 120);
  ASSERT_TRUE(img.ok());
  Canvas cv(**g, *img);
  const std::string s = "Hello, pond! Wg";
  const double size = 21;
  const int x = 20, y = 10;
  font->draw(cv, s, x, y, Color{255, 200, 0, 255}, size);
  font->draw(cv, "two\nlines", x, 60, Color{255, 255, 255, 255}, 14);
  auto px = (*g)->readPixels(*img);
  ASSERT_TRUE(px.ok());
  auto alpha = [&](int px_, int py) { return (*px)[(static_cast<std::size_t>(py) * 300 + px_) * 4 + 3]; };
  const int w = font->textWidth(s, size), h = font->lineHeight(size);
  int inside = 0, outside = 0, minX = 300, maxX = 0;
  for (int py = 0; py < 55; ++py)
    for (int px_ = 0; px_ < 300; ++px_) {
      if (alpha(px_, py) == 0) continue;
      const bool in = px_ >= x - 1 && px_ <= x + w && py >= y && py < y + h;
      (in ? inside : outside)++;
      minX = std::min(minX, px_);
      maxX = std::max(maxX, px_);
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(maxX, x + w - 4);  // the ink reaches the end of the measured width
  // The glyphs carry the colour; the second line of the other text sits one line lower.
  bool sawColour = false;
  for (int py = y; py < y + h && !sawColour; ++py)
    for (int px_ = x; px_ < x + w; ++px_)
      if (alpha(px_, py) == 255) {
        const std::uint8_t* p = &(*px)[(static_cast<std::size_t>(py) * 300 + px_) * 4];
        sawColour = p[0] == 255 && p[1] == 200 && p[2] == 0;
        break;
      }
  EXPECT_TRUE(sawColour);
  const int lh = font->lineHeight(14);
  auto rowInk = [&](int y0, int y1) {
    int n = 0;
    for (int py = y0; py < y1; ++py)
      for (int px_ = 0; px_ < 300; ++px_) n += alpha(px_, py) > 0;
    return n;
  };
  EXPECT_GT(rowInk(60, 60 + lh), 10);
  EXPECT_GT(rowInk(60 + lh, 60 + 2 * lh), 10);
  EXPECT_EQ(rowInk(60 + 2 * lh + 2, 120), 0);
  // Drawing invalid bytes does not crash.
  font->draw(cv, "\xc3\x28 \xf0\x9f\x90", 0, 0, Color{255, 255, 255, 255}, 12);
  // A canvas that records what is drawn on it counts the glyphs' boxes.
  Canvas fresh(**g, *img);
  fresh.clear();
  Rect drawn;
  fresh.recordDrawnArea(&drawn);
  font->draw(fresh, s, x, y, Color{255, 200, 0, 255}, size);
  EXPECT_LE(drawn.x, minX);
  EXPECT_GE(drawn.x + drawn.w, maxX + 1);
  EXPECT_GE(drawn.y, y - 2);
  EXPECT_LE(drawn.y + drawn.h, y + h + 2);
}

TEST(Text, CharactersTheFontLacksComeFromAFallbackFaceNotAsBoxes) {
  auto font = loadFont();
  ASSERT_TRUE(font);
  auto g = Graphics::createOffscreen();
  ASSERT_TRUE(g);
  // Ink of one text drawn alone at 24 pixels, as a string of 0 and 1 per pixel.
  auto ink = [&](const std::string& text) {
    auto img = (*g)->newImage(80, 40);
    EXPECT_TRUE(img);
    Canvas c(**g, *img);
    c.clear(Color{0, 0, 0, 255});
    font->draw(c, text, 4, 4, Color{255, 255, 255, 255}, 24);
    auto px = (*g)->readPixels(*img);
    EXPECT_TRUE(px);
    std::string out;
    for (std::size_t i = 0; i < px->size(); i += 4) out += (*px)[i] > 128 ? '1' : '0';
    img->release();
    return out;
  };
  // Three characters Noto Sans lacks: as boxes they would all look the same.
  const std::string zhong = "\xE4\xB8\xAD", wen = "\xE6\x96\x87", ka = "\xE3\x81\x8B";  // 中 文 か
  const std::string a = ink(zhong), b = ink(wen), k = ink(ka);
  EXPECT_NE(a, b);
  EXPECT_NE(a, k);
  EXPECT_NE(b, k);
  EXPECT_NE(a.find('1'), std::string::npos) << "drawn";
  // Measured in their own face: a square character is about an em wide, mixed lines add up.
  EXPECT_NEAR(font->textWidth(zhong + wen, 20), 40, 3);
  EXPECT_NEAR(font->textWidth("Caf\xC3\xA9 " + zhong, 20),
              font->textWidth("Caf\xC3\xA9 ", 20) + font->textWidth(zhong, 20), 2);
  // Drawn again, the same pixels (kept glyphs of the fallback face).
  EXPECT_EQ(ink(zhong + wen), ink(zhong + wen));
}

TEST(Text, ALongRunsSizesAndScriptsKeepTheGlyphPagesBounded) {
  // A day on air: the window resized again and again (every text size a new one), viewers'
  // names in many scripts. The pages stay near the bound, and text still draws right after
  // its atlas started over.
  auto font = loadFont();
  ASSERT_TRUE(font);
  auto g = Graphics::createOffscreen();
  ASSERT_TRUE(g);
  auto img = (*g)->newImage(900, 120);
  ASSERT_TRUE(img);
  auto ink = [&](const std::string& text, double size) {
    Canvas c(**g, *img);
    c.clear(Color{0, 0, 0, 255});
    font->draw(c, text, 4, 4, Color{255, 255, 255, 255}, size);
    auto px = (*g)->readPixels(*img);
    std::string out;
    for (std::size_t i = 0; px && i < px->size(); i += 4) out += (*px)[i] > 128 ? '1' : '0';
    return out;
  };
  const std::string line = "Swimlets feed, breed and evolve";
  const std::string first = ink(line, 30);
  int most = 0;
  for (int i = 0; i < 200; ++i) {
    // A run of 40 CJK characters, different each time, at a size not seen before.
    std::string cjk;
    for (int k = 0; k < 40; ++k) {
      const char32_t cp = 0x4E00 + static_cast<char32_t>((i * 40 + k) * 7 % 20000);
      cjk += static_cast<char>(0xE0 | (cp >> 12));
      cjk += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      cjk += static_cast<char>(0x80 | (cp & 0x3F));
    }
    ink(cjk, 14 + i * 0.37);
    most = std::max(most, font->atlasPages());
  }
  // One draw may add its own pages past the bound before the next one trims.
  EXPECT_LE(most, Font::kMaxAtlasPages + 4);
  EXPECT_EQ(ink(line, 30), first);
}

TEST(Text, MeasuringFromSeveralThreadsAgreesWithOneThread) {
  auto font = loadFont();
  ASSERT_TRUE(font);
  const std::vector<std::string> texts = {"Predator Blue", "Lineage 42", "A new run begins with 9 swimlets",
                                          "Kept this world", "\xc3\xbc\xc3\xa9 accents"};
  std::vector<int> expected;
  for (const auto& t : texts)
    for (double s : {12.0, 14.0, 16.8}) expected.push_back(font->textWidth(t, s) * 1000 + font->lineHeight(s));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        std::size_t k = 0;
        for (const auto& text : texts)
          for (double s : {12.0, 14.0, 16.8}) {
            // Fresh sizes too, so the threads race on the caches.
            font->textWidth(text + std::to_string(round % 7), s + t * 0.25 + round * 0.01);
            if (font->textWidth(text, s) * 1000 + font->lineHeight(s) != expected[k++]) mismatches++;
          }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace platform
