#include "game/files/background_writer.h"

#include <utility>

namespace game {

void BackgroundWriter::post(std::function<void()> job) {
  std::lock_guard lock(mu_);
  // Each job's task waits for the one before: the caller never does.
  last_ = std::async(std::launch::async, [before = last_, job = std::move(job)]() mutable {
            if (before.valid()) before.wait();
            // Let go of the one before: the tasks must not hold each other in a chain as long
            // as the run.
            before = {};
            job();
            job = nullptr;
          }).share();
}

void BackgroundWriter::wait() {
  std::shared_future<void> last;
  {
    std::lock_guard lock(mu_);
    last = last_;
  }
  if (last.valid()) last.wait();
}

}  // namespace game
