/*
 * Drives a real game process on a virtual X display and reads back what it did, leaning on
 * command-line tools for input and pictures. A display and a home folder come first, then the game
 * is forked with both in its environment; clicks and keys go out through xdotool, and results
 * return as log text, exit status or pixels parsed from ImageMagick's text output. Waiting is done
 * by polling against a steady-clock deadline. Child processes are reaped through one helper, and a
 * stored pid or status tells the destructors whether there is still something to stop.
 */
#include "harness.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

// The command's exit status is dropped, so a failed command and a silent one both give an empty
// string. Trailing line ends are cut, which lets callers use a one-line answer directly.
std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
// Polls without blocking, at least once even with a zero timeout. A result also reaps the child,
// so asking again for the same pid gives nullopt. Death by a signal is reported the way a shell
// does: SIGKILL (9) gives 137.
std::optional<int> waitPid(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}
}  // namespace

Xvfb::Xvfb(int width, int height) {
  // Test programs run side by side: start from a number of our own and never take a display
  // whose server is not our child (another test may have won the race for it).
  const int first = 140 + static_cast<int>(getpid() % 60) * 2;
  // Tries up to 100 numbers in a row: pid 1234 gives 1234 % 60 = 34, so the search runs from
  // display 208 to 307.
  for (int k = 0; k < 100; ++k) {
    const int n = first + k;
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    if (fs::exists(lock) || fs::exists(sock)) continue;
    display_ = ":" + std::to_string(n);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
      const int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 1);
      dup2(devnull, 2);
      // Keys repeat only after 30 s: a key held until the game reports it can be held past the
      // usual half second on a busy machine, and the server's repeats would read as more presses.
      execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             "-ardelay", "30000", static_cast<char*>(nullptr));
      // Reached when execlp fails. _exit skips the exit handlers and stdio buffers copied from the
      // test program, which a plain exit would run and flush a second time.
      _exit(127);
    }
    bool ours = false;
    // A 1 ms wait still sleeps one 20 ms poll step, so a round takes about 70 ms and the server
    // gets roughly 7 s to show its socket.
    for (int i = 0; i < 100; ++i) {
      if (waitPid(pid_, 1ms)) break;  // lost the race for this number
      if (fs::exists(sock)) {
        // The socket may belong to another server that took the number first; the pause gives ours
        // time to fail and exit before it is checked again.
        std::this_thread::sleep_for(200ms);
        ours = !waitPid(pid_, 1ms);  // still running: the socket is our server's
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
    if (ours) return;
    kill(pid_, SIGKILL);
    waitPid(pid_, 2000ms);
    // If the last number fails too, this value makes ok() false and keeps the destructor from
    // signalling anything.
    pid_ = -1;
  }
}

bool Xvfb::startWindowManager() {
  if (pid_ <= 0) return false;
  wm_ = fork();
  if (wm_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("DISPLAY", display_.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready once it has taken the root window's substructure (the _NET_SUPPORTING_WM_CHECK hint).
  for (int i = 0; i < 100; ++i) {
    if (waitPid(wm_, 1ms)) {
      // The process has been reaped, so its pid must not be signalled by the destructor.
      wm_ = -1;
      return false;
    }
    // xprop prints "window id" only if the property is set, so finding that text means the window
    // manager has announced itself.
    if (capture("DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
        std::string::npos)
      return true;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The window manager goes first because it is a client of the server. SIGTERM lets the server
// remove its lock and socket files, which would make later searches skip this number; SIGKILL
// follows if 3 s were not enough.
Xvfb::~Xvfb() {
  if (wm_ > 0) {
    kill(wm_, SIGTERM);
    if (!waitPid(wm_, 3000ms)) {
      kill(wm_, SIGKILL);
      waitPid(wm_, 3000ms);
    }
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!waitPid(pid_, 3000ms)) {
      kill(pid_, SIGKILL);
      waitPid(pid_, 3000ms);
    }
  }
}

TempHome::TempHome() {
  std::string tmpl = (fs::temp_directory_path() / "rozirozu-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer it is given, hence the writable string.
  path_ = mkdtemp(tmpl.data());
}

TempHome::~TempHome() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which matters inside a destructor.
  fs::remove_all(path_, ec);
}

GameProcess::GameProcess(const fs::path& home, const std::string& display, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& extraEnv, bool firstStart)
    : home_(home), display_(display) {
  const fs::path settings = home / ".config" / "Rozirozu" / "settings.json";
  // Done before the fork, so the file is in place when the game starts. An existing file is left
  // as it is: a test that writes its own settings must include seen_how_to itself.
  if (!firstStart && !fs::exists(settings)) {
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << "{\"seen_how_to\": true}\n";
  }
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);
    // O_TRUNC means a second game in the same home starts these files afresh, so out() and err()
    // show the latest run.
    const int out = open((home / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((home / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The game must see the default signal mask and dispositions.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    if (display.empty()) {
      // No display of any kind, and no video driver asked for.
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
    } else {
      setenv("DISPLAY", display.c_str(), 1);
    }
    // Applied last, so a test can override the values set above, even DISPLAY.
    for (const auto& [k, v] : extraEnv) setenv(k.c_str(), v.c_str(), 1);
    std::vector<std::string> argv{ROZIROZU_GAME_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // Pointers are taken once argv is complete; adding strings afterwards could move them and
    // leave the pointers dangling.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  if (pid_ > 0) setpgid(pid_, pid_);  // also here, so that the group exists whichever runs first
}

GameProcess::~GameProcess() {
  // A stored status means the pid was reaped and the system may have given the number to another
  // process, so it is left alone.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitPid(pid_, 5000ms);
  }
}

void GameProcess::signal(int sig) const {
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

void GameProcess::signalGroup(int sig) const {
  if (pid_ > 0 && !status_) kill(-pid_, sig);
}

std::optional<int> GameProcess::waitExit(std::chrono::milliseconds timeout) {
  // A child can be reaped once, so the status is kept and later calls return it without waiting.
  if (!status_) status_ = waitPid(pid_, timeout);
  return status_;
}

// Not a pure query: if the game has ended, this reaps it and stores the status.
bool GameProcess::running() { return !waitExit(0ms).has_value(); }

int occurrences(const std::string& haystack, const std::string& text) {
  int count = 0;
  // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t at = haystack.find(text); at != std::string::npos; at = haystack.find(text, at + 1)) ++count;
  return count;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the deadline, so the condition runs at least once; a slow one can overrun the
    // timeout.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(100ms);
  }
}

// Counts from the start of the log, not from the call, so waiting for a second message needs
// occurrences = 2. Gives up early when the game has ended.
bool GameProcess::waitForLog(const std::string& text, std::chrono::milliseconds timeout, int occurrences) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (logCount(text) >= occurrences) return true;
    if (std::chrono::steady_clock::now() >= end || !running()) return false;
    std::this_thread::sleep_for(100ms);
  }
}

bool GameProcess::keyUntilLog(const std::string& window, const std::string& key, const std::string& text,
                              std::chrono::milliseconds timeout) {
  // Taken before the key goes down, so a quick report is not mistaken for an old one: with 3 lines
  // already there, the wait is for a 4th.
  const int before = logCount(text);
  xdotool("windowfocus " + window);
  xdotool("keydown " + key);
  const bool seen = waitForLog(text, timeout, before + 1);
  // Released even after a timeout, or the key would stay down for the rest of the test.
  xdotool("keyup " + key);
  return seen;
}

// The arguments pass through the shell unquoted, so callers must give text that needs no escaping.
// The time limit keeps a stuck xdotool from hanging the test.
std::string GameProcess::xdotool(const std::string& args) const {
  return capture("DISPLAY=" + display_ + " timeout 10 xdotool " + args + " 2>/dev/null");
}

std::string GameProcess::windowId(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Only a mapped window: the renderer may replace the first, still hidden, window with a new one.
    const std::string id = xdotool("search --onlyvisible --pid " + std::to_string(pid_) + " --name Rozirozu");
    // Several matches come one per line; the first is taken.
    if (!id.empty()) return id.substr(0, id.find('\n'));
    if (std::chrono::steady_clock::now() >= end || !running()) return {};
    std::this_thread::sleep_for(100ms);
  }
}

fs::path GameProcess::screenshot(const std::string& name) const {
  const fs::path dir = fs::path(ROZIROZU_BINARY_DIR) / "e2e-artifacts";
  fs::create_directories(dir);
  const fs::path file = dir / (name + ".png");
  capture("DISPLAY=" + display_ + " timeout 20 import -window root " + file.string() + " 2>/dev/null");
  return file;
}

fs::path GameProcess::windowShot(const std::string& window, const std::string& name) const {
  const fs::path dir = fs::path(ROZIROZU_BINARY_DIR) / "e2e-artifacts";
  fs::create_directories(dir);
  const fs::path file = dir / (name + ".png");
  // A repeated name overwrites the earlier picture, so a polling test leaves its last attempt
  // behind.
  capture("DISPLAY=" + display_ + " timeout 20 import -window " + window + " " + file.string() + " 2>/dev/null");
  return file;
}

// The gap is used both while a key is down and after it: at 80 ms, 20 keys take at least 3.2 s.
void GameProcess::keys(const std::string& window, const std::vector<std::string>& names,
                       std::chrono::milliseconds gap) {
  xdotool("windowfocus " + window);
  std::this_thread::sleep_for(100ms);
  for (const auto& k : names) {
    xdotool("keydown " + k);
    std::this_thread::sleep_for(gap);
    xdotool("keyup " + k);
    std::this_thread::sleep_for(gap);
  }
}

void GameProcess::click(const std::string& window, int x, int y, int button) {
  // The pointer moves and rests before the button goes down, and the press is held, so the game
  // can see move, press and release apart.
  xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
  std::this_thread::sleep_for(60ms);
  xdotool("mousedown " + std::to_string(button));
  std::this_thread::sleep_for(60ms);
  xdotool("mouseup " + std::to_string(button));
  std::this_thread::sleep_for(60ms);
}

int GameProcess::healthLines() const {
  const std::string l = log();
  int n = 0;
  for (std::size_t at = l.find("HEALTH: "); at != std::string::npos; at = l.find("HEALTH: ", at + 1)) ++n;
  return n;
}

// Pass healthLines() as `after` to wait for a line not yet written. The newest line is read, which
// may be later than the one waited for.
std::optional<int> GameProcess::nextHealthCount(int after, std::chrono::milliseconds timeout) {
  if (!waitForLog("HEALTH: ", timeout, after + 1)) return std::nullopt;
  const std::string l = log();
  const std::size_t at = l.rfind("HEALTH: Rozirozu=");
  if (at == std::string::npos) return std::nullopt;
  // "HEALTH: Rozirozu=" is 17 characters long, so atoi starts at the first digit and stops after
  // the last.
  return std::atoi(l.c_str() + at + 17);
}

double waterBrightness(const fs::path& png, int width) {
  // The crop height exceeds the picture and is clipped to it. The histogram puts a pixel count
  // before each colour, so a reverse numeric sort brings the commonest colour to the top.
  const std::string out = capture("timeout 20 convert " + png.string() + " -crop " + std::to_string(width) +
                                  "x100000+0+0 +repage -depth 8 -format %c histogram:info:- 2>/dev/null | sort -rn | head -1");
  int r = 0, g = 0, b = 0;
  const auto open = out.find('(');
  if (open == std::string::npos || std::sscanf(out.c_str() + open, "(%d,%d,%d", &r, &g, &b) != 3) return -1;
  // 765 is 3 x 255: the colour (10,10,25) gives 45 / 765, about 0.06.
  return (r + g + b) / 765.0;
}

Rgb pixelAt(const fs::path& png, int x, int y) {
  const std::string out = capture("timeout 20 convert " + png.string() + " -crop 1x1+" + std::to_string(x) + "+" +
                                  std::to_string(y) + " -depth 8 txt:- 2>/dev/null | tail -1");
  Rgb c;
  const auto open = out.find('(');
  // An unreadable picture leaves the colour at 0,0,0, the same as a black pixel.
  if (open != std::string::npos) std::sscanf(out.c_str() + open, "(%d,%d,%d", &c.r, &c.g, &c.b);
  return c;
}

std::vector<Rgb> pixelRow(const fs::path& png, int y, int width) {
  const std::string out = capture("timeout 20 convert " + png.string() + " -crop " + std::to_string(width) + "x1+0+" +
                                  std::to_string(y) + " +repage -depth 8 txt:- 2>/dev/null");
  std::vector<Rgb> row(static_cast<std::size_t>(width));
  std::size_t pos = 0;
  // Looking for a line end first skips ImageMagick's header line. Pixels that cannot be read stay
  // black.
  while ((pos = out.find('\n', pos)) != std::string::npos) {
    ++pos;
    int x = 0, yy = 0;
    Rgb c;
    if (std::sscanf(out.c_str() + pos, "%d,%d: (%d,%d,%d", &x, &yy, &c.r, &c.g, &c.b) == 5 && x >= 0 && x < width)
      row[static_cast<std::size_t>(x)] = c;
  }
  return row;
}

// +repage makes the printed positions relative to the block: with a corner at (100,40), picture
// pixel (105,42) is printed as 5,2 and stored in block[2][5].
std::vector<std::vector<Rgb>> pixelBlock(const fs::path& png, int x, int y, int w, int h) {
  const std::string out = capture("timeout 20 convert " + png.string() + " -crop " + std::to_string(w) + "x" +
                                  std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                  " +repage -depth 8 txt:- 2>/dev/null");
  std::vector<std::vector<Rgb>> block(static_cast<std::size_t>(h), std::vector<Rgb>(static_cast<std::size_t>(w)));
  std::size_t pos = 0;
  while ((pos = out.find('\n', pos)) != std::string::npos) {
    ++pos;
    int px = 0, py = 0;
    Rgb c;
    if (std::sscanf(out.c_str() + pos, "%d,%d: (%d,%d,%d", &px, &py, &c.r, &c.g, &c.b) == 5 && px >= 0 && px < w &&
        py >= 0 && py < h)
      block[static_cast<std::size_t>(py)][static_cast<std::size_t>(px)] = c;
  }
  return block;
}

}  // namespace e2e
