/*
 * Runs child programs, looks at processes and TCP ports through /proc, and handles temporary
 * files. A pid from spawnProcess goes to waitExit, and on to killAndReap if that gives no result;
 * runCapture does this whole round for one command. The process scans share readFile and rely on a
 * vanished process reading as empty text.
 */
#include "fakes/process_util.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fakes {

int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname then reads back which one.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

namespace {
bool portInState(int port, const char* wantState) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  char want[32];
  std::snprintf(want, sizeof want, "0100007F:%04X", port);
  char any[32];
  std::snprintf(any, sizeof any, "00000000:%04X", port);
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string slot, local, remote, state;
    ss >> slot >> local >> remote >> state;
    if ((local == want || local == any) && state == wantState) return true;
  }
  return false;
}
}  // namespace

// 0A is the kernel's code for a listening socket, 01 for an established one.
bool portListening(int port) { return portInState(port, "0A"); }
bool portConnected(int port) { return portInState(port, "01"); }

pid_t spawnProcess(const std::vector<std::string>& argv, const std::string& stdoutPath, const std::string& stderrPath) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  // posix_spawnp wants non-const pointers and a closing null; they point into argv, which must
  // hold at least the program name.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // Exit code 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // waitpid fails, for example, when pid is no child or was already reaped; -1 then ends the
    // wait early.
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void killAndReap(pid_t pid) {
  // spawnProcess gives -1 on failure, and kill with 0 or -1 would signal a whole group or every
  // process it may reach.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

RunResult runCapture(const std::vector<std::string>& argv, std::chrono::seconds timeout) {
  const std::string dir = makeTempDir("rz-run");
  // With a pipe, a child that writes much would block, since the output is read only after it
  // ends.
  const std::string outPath = dir + "/out";
  RunResult r;
  const pid_t pid = spawnProcess(argv, outPath, "/dev/null");
  if (pid > 0) {
    auto code = waitExit(pid, timeout);
    // On timeout the exit code is -1, yet the output written so far is still returned.
    if (!code) {
      killAndReap(pid);
      code = -1;
    }
    r.exitCode = *code;
    r.out = readFile(outPath);
  }
  removeTree(dir);
  return r;
}

std::vector<pid_t> childrenNamed(const std::string& comm) {
  std::vector<pid_t> out;
  const pid_t self = ::getpid();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    const std::string stat = readFile(entry.path().string() + "/stat");
    // pid (comm) state ppid ...
    const auto open = stat.find('(');
    // The name may hold brackets itself, so the last one ends it: "12 (a) b) S 1" gives the name
    // "a) b", and close + 2 lands on S.
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string c = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == self && c == comm) out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

namespace {
// The state letter and process group of /proc/PID/stat, or nothing when the process is gone.
bool stateAndGroup(const std::string& pid, char& state, pid_t& pgrp) {
  const std::string stat = readFile("/proc/" + pid + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return false;
  // pid (comm) state ppid pgrp ...
  std::istringstream rest(stat.substr(close + 2));
  std::string st;
  pid_t ppid = 0;
  rest >> st >> ppid >> pgrp;
  if (!rest || st.empty()) return false;
  state = st[0];
  return true;
}
}  // namespace

std::vector<pid_t> runningInGroup(pid_t pgid) {
  std::vector<pid_t> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    char state = 0;
    pid_t pgrp = 0;
    // Z is a zombie and X a dead process; either can still have an entry without running.
    if (stateAndGroup(name, state, pgrp) && pgrp == pgid && state != 'Z' && state != 'X')
      out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

bool running(pid_t pid) {
  char state = 0;
  pid_t pgrp = 0;
  return stateAndGroup(std::to_string(pid), state, pgrp) && state != 'Z' && state != 'X';
}

std::string makeTempDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the Xs in place; on failure the path is empty, which removeTree ignores.
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}

void removeTree(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace fakes
