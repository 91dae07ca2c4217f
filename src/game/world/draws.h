#pragma once
// Inline forms of the shared generator's draws for the simulation's inner loops. They give
// exactly the numbers base::Rng::U() and base::Rng::random(n) give (the same formula on the
// same raw draws), without a call per draw and with the modulo by a constant.
#include <cstdint>

#include "base/random.h"

namespace game {

// Uniform in [0, 1): the top 53 bits of one raw draw.
inline double drawU(base::Rng& rng) { return static_cast<double>(rng.nextInline() >> 11) * 0x1.0p-53; }

// Uniform integer in [0, N): rejection of the biased low range, then the remainder.
template <std::uint64_t N>
inline int drawBelow(base::Rng& rng) {
  static_assert(N > 0);
  constexpr std::uint64_t limit = (0 - N) % N;
  for (;;) {
    const std::uint64_t r = rng.nextInline();
    if (r >= limit) return static_cast<int>(r % N);
  }
}

}  // namespace game
