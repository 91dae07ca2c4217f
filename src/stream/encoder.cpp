#include "stream/encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "base/log.h"
#include "base/text.h"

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
  base::logLine(prefix_ + base::escapeControl(base::maskSecrets(std::move(line), secrets_)));
}

// ---- FFmpegSession ----

namespace {

using Clock = std::chrono::steady_clock;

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

// The encoder gets its standard input, output and error and nothing else: every descriptor of
// this program is opened close-on-exec, and this closes whatever one a library (or a file
// opened by another task at the very moment of the start) left inheritable.
void closeTheRest(posix_spawn_file_actions_t* fa) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(fa, 3);
#else
  (void)fa;
#endif
}

// Starts `program` (searched on PATH unless it holds a slash) with `args` as the leader of a
// new process group, with default signal handling and nothing blocked, whatever this process
// has set up for itself. Gives 0 or the error number.
int spawnInGroup(pid_t& pid, const std::string& program, const std::vector<std::string>& args,
                 const posix_spawn_file_actions_t* fa) {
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
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawnp(&pid, program.c_str(), fa, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc;
}

// A descriptor that becomes readable when the child ends, or -1 where the system has none.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

// Whether the child has ended; it is left unreaped, so its ID stays its own.
bool hasExited(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno != EINTR) return true;  // no such child: nothing left to wait for
  }
  return info.si_pid != 0;
}

// Waits for the child to end (leaving it unreaped) for at most `limit`, or without end when
// `limit` is none. Without a pidfd the child is looked at every 50 ms.
bool waitExited(pid_t pid, int pidfd, std::optional<Clock::duration> limit) {
  const auto until = limit ? Clock::now() + *limit : Clock::time_point::max();
  while (!hasExited(pid)) {
    int timeout = pidfd >= 0 ? -1 : 50;
    if (limit) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      timeout = timeout < 0 ? static_cast<int>(std::min<long long>(left, 60'000))
                            : static_cast<int>(std::min<long long>(left, timeout));
    }
    pollfd p{pidfd, POLLIN, 0};
    ::poll(pidfd >= 0 ? &p : nullptr, pidfd >= 0 ? 1 : 0, timeout);
  }
  return true;
}

void reap(pid_t pid, int* status) {
  while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

base::Status CheckFFmpeg() {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  closeTheRest(&fa);
  pid_t pid = -1;
  const int rc = spawnInGroup(pid, "ffmpeg", {"-hide_banner", "-version"}, &fa);
  posix_spawn_file_actions_destroy(&fa);
  if (rc == ENOENT) return base::makeError("ffmpeg not found on PATH; install it (e.g. `brew install ffmpeg`) to stream");
  if (rc != 0) return base::makeError("ffmpeg could not be started: " + errnoText(rc));
  // It was found and started; whatever it answers, it is not left running.
  const int pidfd = openPidFd(pid);
  if (!waitExited(pid, pidfd, std::chrono::seconds(5))) {
    ::kill(-pid, SIGKILL);
    waitExited(pid, pidfd, std::nullopt);
  }
  ::kill(-pid, SIGKILL);  // anything it left in its group
  if (pidfd >= 0) ::close(pidfd);
  int status = 0;
  reap(pid, &status);
  return {};
}

base::Result<std::unique_ptr<EncoderRun>> FFmpegSession::start(const Config& cfg, const std::string& program) {
  ignoreSigpipe();
  const std::string name = program.empty() ? std::string("ffmpeg") : program;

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
  closeTheRest(&fa);
  pid_t pid = -1;
  const int rc = spawnInGroup(pid, name, ffmpegArgs(cfg), &fa);
  posix_spawn_file_actions_destroy(&fa);
  if (rc == ENOENT && name.find('/') == std::string::npos)
    return base::makeError(fmt::format("exec: \"{}\": executable file not found in $PATH", name));
  if (rc != 0) return base::makeError(fmt::format("fork/exec {}: {}", name, errnoText(rc)));

  // The encoder runs below the game: it has a frame's time to encode each frame and a core to
  // spare, while the game's drawing thread, kept waiting behind the encoder's threads at each
  // frame's burst, would drop frames the stream and the window both show. Set before the
  // encoder starts its threads, which take it on.
  errno = 0;
  const int own = ::getpriority(PRIO_PROCESS, 0);
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), std::min(19, (errno == 0 ? own : 0) + kEncoderNice)) != 0)
    base::debugf("[Streamer] Could not lower the encoder's priority: %s", errnoText(errno));
  inRead.reset();
  errWrite.reset();
  auto* s = new FFmpegSession(pid, inWrite.release(), errRead.release(), LineLogger("[ffmpeg] ", secretsOf(cfg)));
  return std::unique_ptr<EncoderRun>(s);
}

FFmpegSession::FFmpegSession(pid_t pid, int stdinFd, int stderrFd, LineLogger logger)
    : pid_(pid), stdin_(stdinFd), stderr_(stderrFd), pidfd_(openPidFd(pid)), logger_(std::move(logger)) {
  waiter_ = std::thread([this] { waitTask(); });
}

FFmpegSession::~FFmpegSession() {
  close();
  if (waiter_.joinable()) waiter_.join();
  if (pidfd_ >= 0) ::close(pidfd_);
}

void FFmpegSession::waitTask() {
  // While the encoder runs: log its standard error, and notice when it has ended.
  char buf[4096];
  bool pipeOpen = true;
  auto readSome = [&]() {
    const ssize_t n = ::read(stderr_, buf, sizeof buf);
    if (n > 0) {
      try {
        logger_.write(std::string_view(buf, static_cast<std::size_t>(n)));
      } catch (const std::exception& e) {
        base::logf("[Streamer] Reading FFmpeg's output failed: %s", e.what());
      }
    } else if (n == 0 || errno != EINTR) {
      pipeOpen = false;
    }
  };
  while (!hasExited(pid_)) {
    pollfd fds[2];
    nfds_t n = 0;
    if (pipeOpen) fds[n++] = {stderr_, POLLIN, 0};
    if (pidfd_ >= 0) fds[n++] = {pidfd_, POLLIN, 0};
    const int timeout = pidfd_ >= 0 ? -1 : 50;
    if (::poll(n ? fds : nullptr, n, timeout) <= 0) continue;
    if (pipeOpen && fds[0].revents != 0) readSome();
  }
  // The leader has ended but is not reaped yet, so its group ID is still its own: end what is
  // left of the group, then read what they wrote until the pipe ends, for a bounded time (a
  // descendant that left the group may hold the pipe open for ever).
  signalGroup(SIGKILL);
  const auto until = Clock::now() + kDrainAfterExit;
  while (pipeOpen) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{stderr_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) > 0) readSome();
  }
  ::close(stderr_);
  stderr_ = -1;
  int status = 0;
  {
    std::lock_guard lock(mu_);
    reap(pid_, &status);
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

void FFmpegSession::signalGroup(int sig) {
  std::lock_guard lock(mu_);
  if (!reaped_) ::kill(-pid_, sig);
}

void FFmpegSession::close() {
  std::call_once(closeOnce_, [&] {
    if (stdin_ >= 0) {
      ::close(stdin_);
      stdin_ = -1;
    }
    if (!waitDone(std::chrono::seconds(5))) {
      base::logLine("[Streamer] FFmpeg did not exit in time; killing it");
      signalGroup(SIGKILL);
      waitDoneForever();
    }
  });
}

void FFmpegSession::release() {
  std::call_once(releaseOnce_, [&] {
    signalGroup(SIGTERM);
    if (!waitDone(std::chrono::seconds(5))) {
      base::logLine("[Streamer] FFmpeg did not exit in time; killing it");
      signalGroup(SIGKILL);
    }
  });
}

}  // namespace stream
