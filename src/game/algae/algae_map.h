#pragma once
// The algae field: one small value per world pixel, row by row (index = x + y * width).
// 0 water, 1 growing algae, 2 settled algae, 3 shore algae; every value above 0 is food.
// Besides the values it keeps a count of non-water pixels per 64 x 64 block, so that a
// question such as "is there any algae within this eye's reach?" costs a few reads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace game {

class AlgaeMap {
 public:
  static constexpr int kBlockShift = 6;  // 64-pixel blocks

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
  std::uint8_t at(std::size_t idx) const { return v_[idx]; }
  std::span<const std::uint8_t> values() const { return v_; }

  // Writes one pixel (inside the field).
  void set(std::size_t idx, std::uint8_t value) {
    const std::size_t y = idx / static_cast<std::size_t>(w_);
    write(idx, (y >> kBlockShift) * static_cast<std::size_t>(bw_) + ((idx - y * w_) >> kBlockShift), value);
  }
  void set(int x, int y, std::uint8_t value) {
    write(static_cast<std::size_t>(y) * w_ + x,
          static_cast<std::size_t>(y >> kBlockShift) * bw_ + static_cast<std::size_t>(x >> kBlockShift), value);
  }

  // Number of pixels above 0.
  std::size_t nonZero() const { return static_cast<std::size_t>(nonZero_); }
  // Whether any pixel above 0 may lie in the rectangle [x0, x1] x [y0, y1] (clipped to the
  // field). False means certainly none; true means some block touching the rectangle has algae.
  bool mayHaveAlgae(int x0, int y0, int x1, int y1) const;

 private:
  void write(std::size_t idx, std::size_t block, std::uint8_t value) {
    const std::uint8_t old = v_[idx];
    if ((old != 0) != (value != 0)) {
      const int d = value != 0 ? 1 : -1;
      blocks_[block] += d;
      nonZero_ += d;
    }
    v_[idx] = value;
  }
  int w_ = 0, h_ = 0;
  int bw_ = 0, bh_ = 0;
  std::vector<std::uint8_t> v_;
  std::vector<std::int32_t> blocks_;
  std::int64_t nonZero_ = 0;
};

}  // namespace game
