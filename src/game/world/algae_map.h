#pragma once
// The algae field: one small value per world pixel, row by row (index = x + y * width).
// 0 water, 1 growing algae, 2 settled algae, 3 shore algae; every value above 0 is food.
// Besides the values it keeps a count of non-water pixels per 16 x 16 block, so that a
// question such as "is there any algae within this eye's reach?" costs a few reads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace game {

class AlgaeMap {
 public:
  static constexpr int kBlockShift = 4;  // 16-pixel blocks

  // A field of w x h pixels, all water (sizes below 0 count as 0).
  void reset(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  std::size_t size() const { return v_.size(); }
  bool inside(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(w_) && static_cast<unsigned>(y) < static_cast<unsigned>(h_);
  }
  // The value at (x, y), or -1 outside the field.
  int read(int x, int y) const { return inside(x, y) ? v_[static_cast<std::size_t>(y) * w_ + x] : -1; }
  // Whether (x, y) lies inside the field and holds algae (value above 0). Reads a bitmap one
  // eighth the size of the field, which stays in cache while creatures probe all over it.
  bool hasAlgae(int x, int y) const {
    if (!inside(x, y)) return false;
    return (bits_[static_cast<std::size_t>(y) * bitStride_ + (static_cast<unsigned>(x) >> 6)] >> (x & 63)) & 1u;
  }
  std::uint8_t at(std::size_t idx) const { return v_[idx]; }
  std::span<const std::uint8_t> values() const { return v_; }

  // Writes one pixel (inside the field).
  void set(std::size_t idx, std::uint8_t value) {
    const std::size_t y = idx / static_cast<std::size_t>(w_);
    set(static_cast<int>(idx - y * w_), static_cast<int>(y), value);
  }
  void set(int x, int y, std::uint8_t value) {
    const std::size_t idx = static_cast<std::size_t>(y) * w_ + x;
    const std::uint8_t old = v_[idx];
    v_[idx] = value;
    if ((old != 0) == (value != 0)) return;
    const int d = value != 0 ? 1 : -1;
    blocks_[static_cast<std::size_t>(y >> kBlockShift) * bw_ + static_cast<std::size_t>(x >> kBlockShift)] += d;
    nonZero_ += d;
    bits_[static_cast<std::size_t>(y) * bitStride_ + (static_cast<unsigned>(x) >> 6)] ^= std::uint64_t{1} << (x & 63);
  }

  // Number of pixels above 0.
  std::size_t nonZero() const { return static_cast<std::size_t>(nonZero_); }
  // Whether any pixel above 0 may lie in the rectangle [x0, x1] x [y0, y1] (clipped to the
  // field). False means certainly none; true means some block touching the rectangle has algae.
  bool mayHaveAlgae(int x0, int y0, int x1, int y1) const;
  // Whether any pixel within `reach` of (cx, cy) in both directions holds algae (exact, from
  // the bitmap).
  bool mayHaveAlgaeInSquare(int cx, int cy, int reach) const;
  // The same for every pixel a point within distance r of (cx, cy) truncates to: false means
  // no such pixel holds algae.
  bool mayHaveAlgaeInDisc(double cx, double cy, double r) const;
  // Writes water into the rectangle [x0, x1] x [y0, y1] (clipped to the field).
  void clearRect(int x0, int y0, int x1, int y1);

 private:
  int w_ = 0, h_ = 0;
  int bw_ = 0, bh_ = 0;
  std::vector<std::uint8_t> v_;
  std::vector<std::int32_t> blocks_;
  std::size_t bitStride_ = 0;  // 64-bit words per row of the bitmap
  std::vector<std::uint64_t> bits_;
  std::int64_t nonZero_ = 0;
};

}  // namespace game
