#pragma once
// Runs the real game binary for end-to-end tests: a private Xvfb display, a private HOME, its
// standard output, standard error and data folder kept in files the test can read.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs a command line (through /bin/sh) and gives its standard output; empty on failure.
std::string capture(const std::string& command);
std::string readFile(const fs::path& p);

struct Rgb {
  int r = 0, g = 0, b = 0;
};
// The colour of one pixel of a PNG file (through ImageMagick).
Rgb pixelAt(const fs::path& png, int x, int y);
// One row of a picture, `width` pixels from the left.
std::vector<Rgb> pixelRow(const fs::path& png, int y, int width);
// A block of a picture, w x h pixels from (x, y), row by row: block[row][column].
std::vector<std::vector<Rgb>> pixelBlock(const fs::path& png, int x, int y, int w, int h);
// The brightness (0 to 1) of the colour most pixels of the picture's left `width` columns have:
// the open water, whatever creatures, texts and boxes stand on it; -1 when it cannot be read.
double waterBrightness(const fs::path& png, int width);
// Polls a condition every 100 ms until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
// How often text occurs in a string.
int occurrences(const std::string& haystack, const std::string& text);

class Xvfb {
 public:
  explicit Xvfb(int width = 1600, int height = 1000);
  ~Xvfb();
  const std::string& display() const { return display_; }
  bool ok() const { return pid_ > 0; }
  // The server's process (a test may stop it, to hold the game in its next call to the display).
  pid_t pid() const { return pid_; }
  // Starts a window manager (openbox) on the display, for what only a window manager does:
  // fullscreen, focus. False when none could be started.
  bool startWindowManager();

 private:
  pid_t pid_ = -1;
  pid_t wm_ = -1;
  std::string display_;
};

class GameProcess {
 public:
  // Starts the game with the arguments; display empty means no display at all (neither DISPLAY
  // nor WAYLAND_DISPLAY, nor an SDL_VIDEODRIVER).
  // Unless firstStart, the how-to page counts as seen (settings.json says so when it does not
  // exist yet), so that it does not take the keys and clicks of a test.
  GameProcess(const fs::path& home, const std::string& display, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& extraEnv = {}, bool firstStart = false);
  ~GameProcess();

  pid_t pid() const { return pid_; }
  void signal(int sig) const;
  // To the game's whole process group: each game is started in a group of its own, as a
  // supervisor (timeout, a service manager) starts it.
  void signalGroup(int sig) const;
  // Exit status (or 128 + signal), nullopt when it did not end in time.
  std::optional<int> waitExit(std::chrono::milliseconds timeout);
  bool running();
  std::string out() const { return readFile(home_ / "stdout.txt"); }
  std::string err() const { return readFile(home_ / "stderr.txt"); }
  fs::path dataDir() const { return home_ / ".config" / "Rozirozu"; }
  std::string log() const { return readFile(dataDir() / "rozirozu.log"); }
  // Waits until the log holds text (counted occurrences), or the time is up.
  bool waitForLog(const std::string& text, std::chrono::milliseconds timeout, int occurrences = 1);
  int logCount(const std::string& text) const { return occurrences(log(), text); }
  // Presses a key, holding it until the log holds one more line with text (a key the game reports),
  // so that a busy machine cannot let a press and its release fall into one tick unseen.
  bool keyUntilLog(const std::string& window, const std::string& key, const std::string& text,
                   std::chrono::milliseconds timeout = 20s);
  // The X window id of the game's window, waiting for it to appear.
  std::string windowId(std::chrono::milliseconds timeout);
  std::string xdotool(const std::string& args) const;
  // Saves a screenshot of the whole display under the build folder's e2e-artifacts.
  fs::path screenshot(const std::string& name) const;
  // Saves a screenshot of the game's window alone and gives its path.
  fs::path windowShot(const std::string& window, const std::string& name) const;
  // Keys (xdotool names, e.g. "Left", "ctrl+equal") to the focused game window.
  void keys(const std::string& window, const std::vector<std::string>& names, std::chrono::milliseconds gap = 80ms);
  // A click at a point of the window: button 1 left, 3 right.
  void click(const std::string& window, int x, int y, int button = 1);
  // Living creatures in the newest HEALTH line after `after` of them, waiting for it.
  std::optional<int> nextHealthCount(int after, std::chrono::milliseconds timeout);
  int healthLines() const;

 private:
  fs::path home_;
  std::string display_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A fresh home folder for one test, removed afterwards.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace e2e
