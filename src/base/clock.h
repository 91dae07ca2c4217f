#pragma once
// Time through a replaceable clock, so that waits, cooldowns and back-offs can be tested in
// milliseconds.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

namespace base {

using Duration = std::chrono::nanoseconds;
// A monotonic point in time; only differences between two points mean anything.
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Waits for d or until the stop token is triggered; false when stopped.
  virtual bool sleepFor(Duration d, std::stop_token stop) = 0;
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override;
  bool sleepFor(Duration d, std::stop_token stop) override;
};

// A clock that only moves when told to. sleepFor advances it at once (and records the wait).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(TimePoint start = TimePoint(std::chrono::hours(1))) : now_(start) {}
  TimePoint now() const override;
  bool sleepFor(Duration d, std::stop_token stop) override;
  void advance(Duration d);
  void set(TimePoint t);
  Duration totalSlept() const;

 private:
  mutable std::mutex mu_;
  TimePoint now_;
  Duration slept_{0};
};

// The process-wide system clock.
Clock& systemClock();

}  // namespace base
