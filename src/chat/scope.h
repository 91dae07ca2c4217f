#pragma once
// A cancellation scope for the chat library's calls: a stop token and an optional deadline.
#include <chrono>
#include <optional>
#include <stop_token>

#include "base/clock.h"
#include "base/result.h"

namespace chat {

class Scope {
 public:
  using RealTime = std::chrono::steady_clock::time_point;

  Scope() = default;  // never ends
  explicit Scope(std::stop_token stop) : stop_(std::move(stop)) {}
  Scope(std::stop_token stop, RealTime deadline) : stop_(std::move(stop)), deadline_(deadline) {}
  static Scope withTimeout(base::Duration d, std::stop_token stop = {}) {
    return Scope(std::move(stop), std::chrono::steady_clock::now() + d);
  }

  const std::stop_token& token() const { return stop_; }
  const std::optional<RealTime>& deadline() const { return deadline_; }
  bool cancelled() const { return stop_.stop_requested(); }
  bool expired() const { return deadline_ && std::chrono::steady_clock::now() >= *deadline_; }
  bool done() const { return cancelled() || expired(); }
  // Why the scope ended: "context canceled", or "context deadline exceeded" (worth retrying).
  base::Error error() const {
    if (cancelled()) return base::makeError("context canceled");
    return base::makeError("context deadline exceeded", true);
  }
  // Waits d on the clock, cut short by the deadline; false when the scope ended.
  bool sleep(base::Clock& clock, base::Duration d) const {
    if (deadline_) {
      const auto left = std::chrono::duration_cast<base::Duration>(*deadline_ - std::chrono::steady_clock::now());
      if (left < d) d = left;
    }
    if (d > base::Duration::zero()) clock.sleepFor(d, stop_);
    return !done();
  }

 private:
  std::stop_token stop_;
  std::optional<RealTime> deadline_;
};

}  // namespace chat
