/*
 * Keeps the program's log on disk in a file of bounded size and falls back to the terminal when it
 * cannot be opened. setupLogging() opens the file by rotating it, then installs a sink that passes
 * each line to write(). The sink shares ownership of the LogFile, so the file stays open as long
 * as the sink exists. Public calls that touch the handle or the byte count hold one mutex.
 */
#include "game/shell/log_file.h"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <memory>

#include "base/log.h"
#include "game/files/data_dir.h"

namespace game {

LogFile::~LogFile() {
  if (f_) std::fclose(f_);
}

// "a.log" becomes "a.old.log"; a name without the suffix, such as "notes", becomes
// "notes.old.log".
std::filesystem::path LogFile::oldPath(const std::filesystem::path& path) {
  std::string s = path.string();
  if (s.ends_with(".log")) s.resize(s.size() - 4);
  return s + ".old.log";
}

// The caller holds mu_, which is not recursive, so write() must use this and not rotate(). After a
// failed open f_ stays null and the next write tries again.
base::Status LogFile::rotateLocked() {
  if (f_) {
    std::fclose(f_);
    f_ = nullptr;
  }
  std::error_code ec;
  std::filesystem::rename(path_, oldPath(path_), ec);  // a missing log is fine
  f_ = std::fopen(path_.c_str(), "we");  // close-on-exec: no child (the encoder) inherits the log
  written_ = 0;
  if (!f_) return base::makeError(fmt::format("open {}: {}", path_.string(), std::strerror(errno)));
  return {};
}

base::Status LogFile::rotate() {
  std::lock_guard lock(mu_);
  return rotateLocked();
}

base::Status LogFile::write(std::string_view bytes) {
  std::lock_guard lock(mu_);
  // With a limit of 100 and 90 written, 10 more bytes fit but 11 rotate. A single line above the
  // limit is still written whole, into a fresh file.
  if (!f_ || written_ + static_cast<std::int64_t>(bytes.size()) > maxBytes_) {
    if (auto st = rotateLocked(); !st) return st;
  }
  const std::size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f_);
  std::fflush(f_);
  written_ += static_cast<std::int64_t>(n);
  if (n != bytes.size()) return base::makeError(fmt::format("write {}: short write", path_.string()));
  return {};
}

std::int64_t LogFile::written() const {
  std::lock_guard lock(mu_);
  return written_;
}

void setupLogging(bool debug, std::string_view version) {
  const bool mirror = debug || version == "dev";
  auto path = dataPath("rozirozu.log");
  std::string failure;
  std::shared_ptr<LogFile> file;
  if (!path) {
    failure = path.error().message;
  } else {
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) {
      failure = fmt::format("mkdir {}: {}", path->parent_path().string(), ec.message());
    } else {
      file = std::make_shared<LogFile>(*path);
      // Opening now brings a failure to light before the sink is chosen.
      if (auto st = file->rotate(); !st) failure = st.error().message;
    }
  }
  if (!failure.empty()) {
    base::setLogSink({});
    base::logf("No log file (%s); logging to the terminal", failure);
  } else {
    base::setLogSink([file, mirror](std::string_view line) {
      (void)file->write(line);  // a line that cannot be written is dropped
      if (mirror) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
      }
    }, mirror);
  }
  base::logf("Rozirozu %s", std::string(version));
}

}  // namespace game
