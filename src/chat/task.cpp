/*
 * Runs one function at a time on its own thread, ending the earlier one before a new start.
 */
#include "chat/task.h"

#include "base/log.h"

namespace chat {

void BackgroundTask::start(std::string name, std::function<void(std::stop_token)> fn) {
  stop();
  thread_ = std::jthread([name = std::move(name), fn = std::move(fn)](std::stop_token stop) {
    try {
      fn(stop);
    } catch (const std::exception& e) {
      base::logf("%s failed: %s", name, e.what());
    } catch (...) {
      base::logf("%s failed", name);
    }
  });
}

void BackgroundTask::stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  // A thread cannot join itself (join would throw), so a task that stops itself is detached.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  thread_.join();
}

}  // namespace chat
