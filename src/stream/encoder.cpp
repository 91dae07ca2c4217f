#include "stream/encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "base/log.h"

extern char** environ;

namespace stream {

void ignoreSigpipe() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGPIPE, &sa, nullptr);
}

// ---- LineLogger ----

namespace {
// A line that never ends is logged in pieces of this size rather than held forever.
constexpr std::size_t kMaxLine = 16 * 1024;
}  // namespace

LineLogger::LineLogger(std::string prefix, std::vector<std::string> secrets)
    : prefix_(std::move(prefix)), secrets_(std::move(secrets)) {}

void LineLogger::write(std::string_view bytes) {
  buf_.append(bytes);
  std::size_t nl;
  while ((nl = buf_.find('\n')) != std::string::npos) {
    std::string line = buf_.substr(0, nl);
    buf_.erase(0, nl + 1);
    emit(std::move(line));
  }
  // A line that never ends is logged in pieces. A piece never ends inside an occurrence of a
  // secret, and the part kept back is as long as the longest secret, so that a secret still
  // arriving is masked whole in the next piece.
  std::size_t keep = 0;
  for (const auto& s : secrets_) keep = std::max(keep, s.size());
  while (buf_.size() > kMaxLine && buf_.size() > keep) {
    std::size_t cut = buf_.size() - keep;
    for (bool moved = true; moved && cut > 0;) {
      moved = false;
      for (const auto& s : secrets_) {
        if (s.empty()) continue;
        const std::size_t from = cut >= s.size() ? cut - s.size() + 1 : 0;
        const std::size_t pos = buf_.find(s, from);
        if (pos != std::string::npos && pos < cut && pos + s.size() > cut) {
          cut = pos;
          moved = true;
        }
      }
    }
    if (cut == 0) break;
    emit(buf_.substr(0, cut));
    buf_.erase(0, cut);
  }
}

void LineLogger::flush() {
  if (buf_.empty()) return;
  std::string rest;
  rest.swap(buf_);
  emit(std::move(rest));
}

void LineLogger::emit(std::string line) {
  while (!line.empty() && line.back() == '\r') line.pop_back();
  base::logLine(prefix_ + maskSecrets(std::move(line), secrets_));
}

// ---- FFmpegSession ----

namespace {

std::string errnoText(int e) { return std::strerror(e); }

std::string waitStatusText(int status) {
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return "<nil>";
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    std::string name = ::strsignal(WTERMSIG(status));
    if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return "signal: " + name;
  }
  return "exit status unknown";
}

struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

}  // namespace

base::Result<std::unique_ptr<EncoderRun>> FFmpegSession::start(const Config& cfg, const std::string& program) {
  ignoreSigpipe();
  const std::string path = findOnPath(program.empty() ? std::string("ffmpeg") : program);
  if (path.empty())
    return base::makeError(fmt::format("exec: \"{}\": executable file not found in $PATH",
                                       program.empty() ? "ffmpeg" : program));

  int in[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return base::makeError("pipe: " + errnoText(errno));
  Fd inRead{in[0]}, inWrite{in[1]};
  if (::pipe2(err, O_CLOEXEC) != 0) return base::makeError("pipe: " + errnoText(errno));
  Fd errRead{err[0]}, errWrite{err[1]};

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, inRead.fd, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, errWrite.fd, 2);

  // The child starts with default signal handling and nothing blocked, whatever this
  // process has set up for itself.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> args = ffmpegArgs(cfg);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return base::makeError(fmt::format("fork/exec {}: {}", path, errnoText(rc)));

  inRead.reset();
  errWrite.reset();
  auto* s = new FFmpegSession(pid, inWrite.release(), errRead.release(), LineLogger("[ffmpeg] ", secretsOf(cfg)));
  return std::unique_ptr<EncoderRun>(s);
}

FFmpegSession::FFmpegSession(pid_t pid, int stdinFd, int stderrFd, LineLogger logger)
    : pid_(pid), stdin_(stdinFd), stderr_(stderrFd), logger_(std::move(logger)) {
  waiter_ = std::thread([this] { waitTask(); });
}

FFmpegSession::~FFmpegSession() {
  close();
  if (waiter_.joinable()) waiter_.join();
}

void FFmpegSession::waitTask() {
  try {
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(stderr_, buf, sizeof buf);
      if (n > 0) {
        logger_.write(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
  } catch (const std::exception& e) {
    base::logf("[Streamer] Reading FFmpeg's output failed: %s", e.what());
  }
  ::close(stderr_);
  stderr_ = -1;
  // Wait without reaping first, so that release() can never signal a reused process ID.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  int status = 0;
  {
    std::lock_guard lock(mu_);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  try {
    logger_.flush();
  } catch (...) {
  }
  {
    std::lock_guard lock(mu_);
    waitErr_ = waitStatusText(status);
    done_ = true;
  }
  cv_.notify_all();
}

bool FFmpegSession::done() const {
  std::lock_guard lock(mu_);
  return done_;
}

std::string FFmpegSession::waitError() const {
  std::lock_guard lock(mu_);
  return waitErr_;
}

base::Status FFmpegSession::write(const std::uint8_t* data, std::size_t n) {
  {
    std::lock_guard lock(mu_);
    if (done_) return base::makeError("ffmpeg exited: " + waitErr_);
  }
  if (stdin_ < 0) return base::makeError("write to ffmpeg: input is closed");
  while (n > 0) {
    ssize_t w = ::write(stdin_, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return base::makeError("write to ffmpeg: " + errnoText(errno));
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return {};
}

bool FFmpegSession::waitDone(std::chrono::nanoseconds limit) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, limit, [&] { return done_; });
}

void FFmpegSession::waitDoneForever() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return done_; });
}

void FFmpegSession::signal(int sig) {
  std::lock_guard lock(mu_);
  if (!reaped_) ::kill(pid_, sig);
}

void FFmpegSession::close() {
  std::call_once(closeOnce_, [&] {
    if (stdin_ >= 0) {
      ::close(stdin_);
      stdin_ = -1;
    }
    if (!waitDone(std::chrono::seconds(5))) {
      base::logLine("[Streamer] FFmpeg did not exit in time; killing it");
      signal(SIGKILL);
      waitDoneForever();
    }
  });
}

void FFmpegSession::release() {
  std::call_once(releaseOnce_, [&] {
    signal(SIGTERM);
    if (!waitDone(std::chrono::seconds(5))) {
      base::logLine("[Streamer] FFmpeg did not exit in time; killing it");
      signal(SIGKILL);
    }
  });
}

}  // namespace stream
