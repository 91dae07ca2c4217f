// The encoder process with stand-in encoders (shell scripts) whose descendants hold its
// standard error: ending a run must end them, and never wait on them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "fakes/log_capture.h"
#include "fakes/process_util.h"
#include "stream/encoder.h"

using namespace std::chrono_literals;

namespace {

template <class F>
bool waitUntil(F cond, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class StandInEncoder : public ::testing::Test {
 protected:
  void SetUp() override {
    stream::ignoreSigpipe();
    dir_ = fakes::makeTempDir("rz-encoder");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    // A descendant the run could not end (it left the group) is the test's to end.
    if (descendant_ > 0) ::kill(descendant_, SIGKILL);
    fakes::removeTree(dir_);
  }

  // A stand-in encoder: says hello on standard error, starts a descendant that inherits the
  // pipe (its process ID goes to a file), then runs `rest`.
  std::string script(const std::string& startDescendant, const std::string& rest) {
    const std::string path = dir_ + "/encoder.sh";
    std::remove((dir_ + "/descendant.pid").c_str());
    std::ofstream f(path);
    f << "#!/bin/sh\n"
      << "echo 'stand-in started' >&2\n"
      << startDescendant << " &\n"
      << "echo $! > '" << dir_ << "/descendant.pid'\n"
      << rest << "\n";
    f.close();
    ::chmod(path.c_str(), 0700);
    return path;
  }

  // Waits for the descendant's process ID.
  pid_t descendant() {
    const std::string file = dir_ + "/descendant.pid";
    waitUntil([&] { return fakes::readFile(file).find('\n') != std::string::npos; }, 10s);
    const std::string text = fakes::readFile(file);
    descendant_ = text.empty() ? -1 : static_cast<pid_t>(std::atoi(text.c_str()));
    return descendant_;
  }

  static stream::Config config() {
    stream::Config c = stream::DefaultConfig();
    c.StreamURL = "rtmp://127.0.0.1:1/live2/KEY";
    c.StreamKey = "KEY";
    c.Width = 4;
    c.Height = 2;
    return c;
  }

  std::string dir_;
  pid_t descendant_ = -1;
};

// Runs `end` on a task of its own and tells whether it returned in `limit`. A call that hangs
// is let go by ending the descendant that holds it, so that the test itself ends.
bool returnsWithin(std::function<void()> end, std::chrono::seconds limit, pid_t descendant) {
  auto done = std::async(std::launch::async, std::move(end));
  if (done.wait_for(limit) == std::future_status::ready) return true;
  if (descendant > 0) ::kill(descendant, SIGKILL);
  done.wait();
  return false;
}

TEST_F(StandInEncoder, EndingARunEndsItsWholeGroupWhateverHoldsTheOutput) {
  struct Case {
    const char* what;
    std::string startDescendant, rest;
    bool release;         // end it as the watchdog does (release), else close
    bool descendantEnds;  // whether the run can end the descendant (it stayed in the group)
  };
  const Case cases[] = {
      {"exits when its input closes; a child in its group holds the output", "sleep 300", "cat > /dev/null", false, true},
      {"never reads its input and waits for its child", "sleep 300", "wait", true, true},
      {"a child that left the group holds the output", "setsid sleep 300", "cat > /dev/null", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::LogCapture log;
    auto started = stream::FFmpegSession::start(config(), script(c.startDescendant, c.rest));
    ASSERT_TRUE(started.ok()) << started.error().message;
    auto* run = static_cast<stream::FFmpegSession*>(started->get());
    const pid_t group = run->pid();
    const pid_t child = descendant();
    ASSERT_GT(child, 0);
    ASSERT_TRUE(log.waitFor("[ffmpeg] stand-in started", 10s));
    EXPECT_FALSE(run->done());

    // A generous bound, far above the 5 s wait for an exit and the 2 s drain: only a run that
    // waits on its descendant misses it.
    const bool returned = returnsWithin([&] { c.release ? run->release() : run->close(); }, 30s, child);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(waitUntil([&] { return run->done(); }, 30s));
    EXPECT_TRUE(waitUntil([&] { return fakes::runningInGroup(group).empty(); }, 10s));
    if (c.descendantEnds) {
      EXPECT_TRUE(waitUntil([&] { return !fakes::running(child); }, 10s));
    }
    ::kill(child, SIGKILL);  // a descendant that left the group is gone too before the next case
    started->reset();
    descendant_ = -1;
  }
}

// The descriptors a process has open, by number.
std::vector<int> openDescriptors(pid_t pid) {
  std::vector<int> fds;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    fds.push_back(std::atoi(e.path().filename().c_str()));
  std::sort(fds.begin(), fds.end());
  return fds;
}

TEST_F(StandInEncoder, TheEncoderInheritsOnlyItsStandardStreams) {
  // What a busy game has open while it goes live: a log file and a connection left
  // inheritable by some library, and the pipes of an earlier encoder run.
  const int file = ::open((dir_ + "/rozirozu.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(file, 0);
  ASSERT_GE(sock, 0);
  // Once the script has become cat, the descriptors are those the encoder itself runs with.
  auto becameCat = [](const stream::FFmpegSession& run) {
    return waitUntil([&] {
      std::error_code ec;
      return std::filesystem::read_symlink("/proc/" + std::to_string(run.pid()) + "/exe", ec).filename() == "cat";
    }, 10s);
  };
  auto earlier = stream::FFmpegSession::start(config(), script("true", "exec cat > /dev/null"));
  ASSERT_TRUE(earlier.ok()) << earlier.error().message;
  ASSERT_TRUE(becameCat(static_cast<stream::FFmpegSession&>(**earlier)));

  auto started = stream::FFmpegSession::start(config(), script("true", "exec cat > /dev/null"));
  ASSERT_TRUE(started.ok()) << started.error().message;
  auto* run = static_cast<stream::FFmpegSession*>(started->get());
  ASSERT_TRUE(becameCat(*run));
  // Just after its exec the loader and the locale still open files of their own for a moment
  // (a busy machine stretches that moment); an inherited descriptor stays for good.
  const std::vector<int> standard{0, 1, 2};
  std::vector<int> seen;
  waitUntil([&] { return (seen = openDescriptors(run->pid())) == standard; }, 10s);
  EXPECT_EQ(seen, standard);
  // ...and below the game in priority.
  errno = 0;
  const int own = ::getpriority(PRIO_PROCESS, 0);
  EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(run->pid())), std::min(19, own + stream::kEncoderNice));
  run->close();
  static_cast<stream::FFmpegSession*>(earlier->get())->close();
  ::close(file);
  ::close(sock);
}

TEST_F(StandInEncoder, AnEncoderThatCannotBeStartedIsAnError) {
  auto missing = stream::FFmpegSession::start(config(), "rz-no-such-encoder");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "exec: \"rz-no-such-encoder\": executable file not found in $PATH");

  // CheckFFmpeg runs "ffmpeg" from PATH.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", dir_.c_str(), 1);
  const std::string notFound = stream::CheckFFmpeg().message();
  {
    std::ofstream f(dir_ + "/ffmpeg");
    f << "#!/bin/sh\necho 'ffmpeg version stand-in'\n";
  }
  ::chmod((dir_ + "/ffmpeg").c_str(), 0700);
  const base::Status found = stream::CheckFFmpeg();
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(notFound, "ffmpeg not found on PATH; install it (e.g. `brew install ffmpeg`) to stream");
  EXPECT_TRUE(found.ok()) << found.message();
}

}  // namespace
