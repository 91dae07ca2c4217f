#pragma once
// Running counts of the costly drawing operations, for benches and tests that check a kept
// picture is really kept: texts drawn (one per call that reaches a renderer) and pixel uploads
// to images (glyph pages, layers rebuilt on the CPU). Plain counters: drawing belongs to one
// thread, and reading them is taking the difference of two snapshots.
#include <cstdint>

namespace platform {

struct DrawCounts {
  std::uint64_t textDraws = 0;
  std::uint64_t uploads = 0;
};

inline DrawCounts& drawCounts() {
  static DrawCounts counts;
  return counts;
}

}  // namespace platform
