#pragma once
// A background task with a stop token: exceptions are caught at its boundary and logged, and
// stopping it (or destroying it) requests the stop and joins the thread, so the task never
// outlives what it uses.
#include <functional>
#include <stop_token>
#include <string>
#include <thread>

namespace chat {

class BackgroundTask {
 public:
  BackgroundTask() = default;
  ~BackgroundTask() { stop(); }
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Starts fn on its own thread (after stopping any earlier one). `name` starts the log line
  // written when fn throws ("Chat: reading failed: ...").
  void start(std::string name, std::function<void(std::stop_token)> fn);
  // Asks the task to stop, without waiting.
  void requestStop() { thread_.request_stop(); }
  // Asks the task to stop and waits for it to end.
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  std::jthread thread_;
};

}  // namespace chat
