#pragma once
// A test aid: touches read from a text file and delivered as the window's own finger events.
//
// When ROZIROZU_TOUCH_FEED names a file, the window loop reads the new complete lines of that
// file before it polls events and pushes each as a finger event of one synthetic touch device,
// so that everything from the event queue on runs as for a real touch screen. X servers without
// a touch device (Xvfb) and tools without touches (xdotool) can so drive the touch controls.
//
// Lines (fields separated by spaces or tabs; a final carriage return is ignored):
//   down ID X Y     a finger touches the window at (X, Y) window pixels
//   move ID X Y     it moves there
//   up ID           it lifts
// ID is a whole number from 0 to 999999999, X and Y whole numbers from 0 to 65535. A bad line,
// or one longer than 100 characters, is logged and skipped.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace platform {

inline constexpr std::size_t kMaxFeedLine = 100;
inline constexpr std::int64_t kMaxFeedId = 999'999'999;
inline constexpr int kMaxFeedCoord = 65535;

struct FeedTouch {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  std::int64_t id = 0;
  int x = 0, y = 0;  // 0 for Up
  friend bool operator==(const FeedTouch&, const FeedTouch&) = default;
};

// One line (without its line break). The error names what is wrong.
base::Result<FeedTouch> parseFeedLine(std::string_view line);
// The line for a touch, as parseFeedLine reads it.
std::string feedLineText(const FeedTouch& t);

// Cuts a stream of bytes into complete lines. A line longer than kMaxFeedLine is dropped whole
// (counted in overlong), however many pieces it arrives in; an unfinished line waits for the
// rest.
class FeedSplitter {
 public:
  void add(std::string_view bytes, std::vector<std::string>& lines);
  int overlong() const { return overlong_; }
  std::size_t pending() const { return partial_.size(); }

 private:
  std::string partial_;
  bool skipping_ = false;
  int overlong_ = 0;
};

// The file side: what was appended to the file since the last read, as complete lines. The
// file may appear later; one that shrinks is read again from its start.
class TouchFeedFile {
 public:
  explicit TouchFeedFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  // At most 64 KiB a call, so a huge file cannot stall a frame.
  std::vector<std::string> readNewLines();
  int overlong() const { return splitter_.overlong(); }

 private:
  std::filesystem::path path_;
  std::uint64_t offset_ = 0;
  FeedSplitter splitter_;
};

}  // namespace platform
