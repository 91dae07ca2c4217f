#pragma once
// Files written beside the game: a run's story, the records at their save points. The drawing
// thread hands over what is to be written and goes on; the writes run on a task, one after the
// other in the order they were given, so a later file never overtakes an earlier one.
#include <functional>
#include <future>
#include <mutex>

namespace game {

class BackgroundWriter {
 public:
  BackgroundWriter() = default;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  // Finishes everything given.
  ~BackgroundWriter() { wait(); }

  // Runs job after every job given before it. A job reports its own outcome (a log line).
  void post(std::function<void()> job);
  // Returns once every job given so far has run.
  void wait();

 private:
  std::mutex mu_;
  std::shared_future<void> last_;
};

}  // namespace game
