#pragma once
// The project's random generator: xoshiro256** with its own draws, so that fixed-seed results
// are the same with every standard library.
#include <array>
#include <cstdint>

namespace base {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { seed_(seed); }
  void seed(std::uint64_t s) { seed_(s); }
  std::uint64_t next();
  // The same draw as next(), inlined for the simulation's inner loops.
  std::uint64_t nextInline() {
    const std::uint64_t result = rotl_(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl_(s_[3], 45);
    return result;
  }
  // Uniform in [0, 1).
  double U();
  // Unbiased integer in [0, n); 0 when n <= 0.
  int random(int n);
  std::uint64_t random64(std::uint64_t n);
  // Standard normal draw (mean 0, deviation 1).
  double normal();
  // True with probability p.
  bool chance(double p) { return U() < p; }

 private:
  void seed_(std::uint64_t s);
  static std::uint64_t rotl_(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<std::uint64_t, 4> s_{};
  bool haveSpare_ = false;
  double spare_ = 0;
};

// The one generator the simulation draws from (game loop only).
Rng& sharedRng();

}  // namespace base
