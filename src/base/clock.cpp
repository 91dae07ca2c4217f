/*
 * Supplies real and simulated time: one clock reads steady_clock and truly waits, the other keeps
 * a mutex-guarded time that its own sleeps move forward.
 */
#include "base/clock.h"

#include <thread>

namespace base {

TimePoint SystemClock::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

bool SystemClock::sleepFor(Duration d, std::stop_token stop) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // The predicate stays false, so a spurious wakeup cannot end the wait early; only the elapsed
  // time or a stop request does.
  cv.wait_for(lock, stop, d, [] { return false; });
  return !stop.stop_requested();
}

TimePoint FakeClock::now() const {
  std::lock_guard lock(mu_);
  return now_;
}

bool FakeClock::sleepFor(Duration d, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  {
    std::lock_guard lock(mu_);
    if (d > Duration::zero()) {
      now_ += d;
      slept_ += d;
    }
  }
  // Lets other threads run, since a fake sleep does not block.
  std::this_thread::yield();
  return !stop.stop_requested();
}

void FakeClock::advance(Duration d) {
  std::lock_guard lock(mu_);
  now_ += d;
}

void FakeClock::set(TimePoint t) {
  std::lock_guard lock(mu_);
  now_ = t;
}

Duration FakeClock::totalSlept() const {
  std::lock_guard lock(mu_);
  return slept_;
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace base
