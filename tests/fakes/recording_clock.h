#pragma once
// A fake clock that records every wait asked of it: each sleepFor moves the clock on at once
// (after a short real pause, so loops under test never spin hot) and is remembered in order.
#include <mutex>
#include <thread>
#include <vector>

#include "base/clock.h"

namespace fakes {

class RecordingClock final : public base::Clock {
 public:
  base::TimePoint now() const override {
    std::lock_guard lock(mu_);
    return now_;
  }
  bool sleepFor(base::Duration d, std::stop_token stop) override {
    if (stop.stop_requested()) return false;
    {
      std::lock_guard lock(mu_);
      sleeps_.push_back(d);
      if (d > base::Duration::zero()) now_ += d;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    return !stop.stop_requested();
  }
  void advance(base::Duration d) {
    std::lock_guard lock(mu_);
    now_ += d;
  }
  std::vector<base::Duration> sleeps() const {
    std::lock_guard lock(mu_);
    return sleeps_;
  }

 private:
  mutable std::mutex mu_;
  base::TimePoint now_{std::chrono::hours(1)};
  std::vector<base::Duration> sleeps_;
};

}  // namespace fakes
