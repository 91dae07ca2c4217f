#pragma once
// One run of the external encoder (ffmpeg): a child process fed raw RGBA frames through its
// standard input, whose standard error becomes log lines with every secret masked. The encoder
// runs in a process group of its own, so that ending a run ends whatever it started too.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/result.h"
#include "stream/config.h"

namespace stream {

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the program.
// The program calls this once at start; a failed write then reports EPIPE instead.
void ignoreSigpipe();

// Gives an error when ffmpeg cannot be started from PATH (it is run once with -version).
base::Status CheckFFmpeg();

// Turns a byte stream into log lines: prefix + line, with every secret replaced by "****" and
// control characters escaped.
class LineLogger {
 public:
  LineLogger(std::string prefix, std::vector<std::string> secrets);
  void write(std::string_view bytes);
  // Logs what is left after the last line break as a final line.
  void flush();

 private:
  void emit(std::string line);
  std::string prefix_;
  std::vector<std::string> secrets_;
  std::string buf_;
};

// What the streamer needs of one encoder run. Only the sending task calls write and close;
// release may be called from any task.
class EncoderRun {
 public:
  virtual ~EncoderRun() = default;
  // Writes all bytes; may block while the encoder is busy. Fails once the encoder has exited.
  virtual base::Status write(const std::uint8_t* data, std::size_t n) = 0;
  // True once the encoder has ended and its last line has been logged.
  virtual bool done() const = 0;
  // Why the encoder ended, Go style: "exit status 1", "signal: killed", or "<nil>".
  virtual std::string waitError() const = 0;
  // Closes the input, waits at most 5 seconds for the encoder to end, else kills it and waits.
  // Returns within a bounded time whatever the encoder's descendants do.
  virtual void close() = 0;
  // Ends the encoder without touching its input pipe, so that a blocked write returns.
  virtual void release() = 0;
};

using EncoderStarter = std::function<base::Result<std::unique_ptr<EncoderRun>>(const Config&)>;

// The real encoder: "ffmpeg" from PATH with ffmpegArgs(cfg), started without a shell, as the
// leader of a new process group. When the leader has exited, what is left of its group is
// killed, and its standard error is read on for at most kDrainAfterExit: a descendant that left
// the group while holding the pipe cannot keep the run from ending.
// How far the encoder's nice value lies above the game's (at most 19): below the game, so
// that the game's drawing thread is never kept waiting behind the encoder's threads.
inline constexpr int kEncoderNice = 10;

class FFmpegSession final : public EncoderRun {
 public:
  static constexpr std::chrono::seconds kDrainAfterExit{2};

  // `program` overrides the executable (tests); empty means ffmpeg from PATH.
  static base::Result<std::unique_ptr<EncoderRun>> start(const Config& cfg, const std::string& program = {});
  ~FFmpegSession() override;

  base::Status write(const std::uint8_t* data, std::size_t n) override;
  bool done() const override;
  std::string waitError() const override;
  void close() override;
  void release() override;

  // The encoder's process ID, which is also its process group's.
  pid_t pid() const { return pid_; }

 private:
  FFmpegSession(pid_t pid, int stdinFd, int stderrFd, LineLogger logger);
  void waitTask();
  bool waitDone(std::chrono::nanoseconds limit);
  void waitDoneForever();
  // Signals every process of the run's group, as long as the leader has not been reaped (so
  // that the group's ID cannot have been taken by another).
  void signalGroup(int sig);

  pid_t pid_;
  int stdin_;
  int stderr_;
  int pidfd_;  // readable once the leader has ended; -1 where the system has none
  LineLogger logger_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  bool reaped_ = false;
  std::string waitErr_ = "<nil>";
  std::once_flag closeOnce_;
  std::once_flag releaseOnce_;
  std::thread waiter_;
};

}  // namespace stream
