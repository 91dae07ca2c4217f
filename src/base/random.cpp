/*
 * Keeps a four-word generator state and shapes its raw 64-bit draws into fractions, bounded
 * integers and normal values. Each kind of draw ends up in next(), so the order of calls decides
 * what a fixed seed yields.
 */
#include "base/random.h"

#include <cmath>

namespace base {
namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Rng::seed_(std::uint64_t s) {
  for (auto& w : s_) w = splitmix64(s);
  // A spare left from the old seed would otherwise be the first normal() after reseeding.
  haveSpare_ = false;
}

std::uint64_t Rng::next() { return nextInline(); }

// The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53.
double Rng::U() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::uint64_t Rng::random64(std::uint64_t n) {
  if (n == 0) return 0;
  // Rejection of the biased low range keeps every value equally likely.
  const std::uint64_t limit = -n % n;
  // limit is 2^64 mod n: for n = 3 it is 1, so only r = 0 is redrawn.
  for (;;) {
    const std::uint64_t r = next();
    if (r >= limit) return r % n;
  }
}

int Rng::random(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(random64(static_cast<std::uint64_t>(n)));
}

double Rng::normal() {
  if (haveSpare_) {
    haveSpare_ = false;
    return spare_;
  }
  double u, v, s;
  // Points outside the unit circle are redrawn, and s == 0 too, since log(0) has no finite value.
  do {
    u = U() * 2 - 1;
    v = U() * 2 - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  const double m = std::sqrt(-2 * std::log(s) / s);
  spare_ = v * m;
  haveSpare_ = true;
  return u * m;
}

Rng& sharedRng() {
  static Rng rng;
  return rng;
}

}  // namespace base
