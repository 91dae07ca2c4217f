#pragma once
// Child processes and loopback ports for the tests: every child started here is waited for.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

// A TCP port on 127.0.0.1 that nothing listens on right now.
int freeLoopbackPort();
// Whether something listens on 127.0.0.1:port (read from /proc/net/tcp, without connecting).
bool portListening(int port);

// Whether a connection to 127.0.0.1:port is established (the server's side, from /proc/net/tcp).
bool portConnected(int port);

// Starts argv[0] (searched on PATH) with stdin from /dev/null and stdout/stderr to the files.
pid_t spawnProcess(const std::vector<std::string>& argv, const std::string& stdoutPath = "/dev/null",
                   const std::string& stderrPath = "/dev/null");
// Waits up to `timeout` for the child to end and reaps it; its exit code (128 + signal when
// killed), or none when it is still running.
std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout);
// Kills the child and reaps it.
void killAndReap(pid_t pid);

struct RunResult {
  int exitCode = -1;
  std::string out;
};
// Runs a program to its end (killed after `timeout`) and gives its standard output.
RunResult runCapture(const std::vector<std::string>& argv, std::chrono::seconds timeout);

// Children of this process whose command name is `comm` (e.g. "ffmpeg").
std::vector<pid_t> childrenNamed(const std::string& comm);
// Processes of a process group that still run (zombies do not count).
std::vector<pid_t> runningInGroup(pid_t pgid);
// Whether a process still runs (false once it is gone or a zombie).
bool running(pid_t pid);

// A new empty directory under the temporary directory; removeTree deletes it.
std::string makeTempDir(const std::string& prefix);
void removeTree(const std::string& path);
std::string readFile(const std::string& path);

}  // namespace fakes
