#pragma once
// The log file: "rozirozu.log" in the data directory, started afresh at every launch (the
// previous one is kept as rozirozu.old.log) and rotated when it would pass 20 MiB.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "base/result.h"

namespace game {

class LogFile {
 public:
  static constexpr std::int64_t kMaxBytes = 20 * 1024 * 1024;

  explicit LogFile(std::filesystem::path path, std::int64_t maxBytes = kMaxBytes)
      : path_(std::move(path)), maxBytes_(maxBytes) {}
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends bytes, rotating first when they would take the file past the limit. On a failed
  // rotation nothing is written.
  base::Status write(std::string_view bytes);
  // Closes the current file, moves it to the ".old.log" name and starts an empty one.
  base::Status rotate();
  std::int64_t written() const;
  const std::filesystem::path& path() const { return path_; }
  static std::filesystem::path oldPath(const std::filesystem::path& path);

 private:
  base::Status rotateLocked();
  mutable std::mutex mu_;
  std::filesystem::path path_;
  std::int64_t maxBytes_;
  std::FILE* f_ = nullptr;
  std::int64_t written_ = 0;
};

// Sends the logger to the log file in the data directory (and to standard error as well in
// debug mode or a developer build), then logs the version line.
void setupLogging(bool debug, std::string_view version);

}  // namespace game
