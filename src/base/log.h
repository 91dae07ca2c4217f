#pragma once
// The standard logger: every line starts with the local date and time
// ("2006/01/02 15:04:05 ") and ends with a line break. Safe to call from any thread.
#include <fmt/printf.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Receives each finished line (timestamp and line break included).
using LogSink = std::function<void(std::string_view line)>;

// Replaces where lines go; an empty sink means standard error. reachesStderr: the sink also
// writes each line to standard error (fatal errors are then not written there twice).
void setLogSink(LogSink sink, bool reachesStderr = false);
// Writes one log line; a trailing line break in msg is not doubled.
void logLine(std::string_view msg);
// The local date-and-time prefix used by the logger.
std::string logTimestamp();

bool debugMode();
void setDebugMode(bool on);

template <class... Args>
void logf(const char* format, const Args&... args) {
  logLine(fmt::sprintf(format, args...));
}

// Logs only in debug mode.
template <class... Args>
void debugf(const char* format, const Args&... args) {
  if (debugMode()) logLine(fmt::sprintf(format, args...));
}

// Secrets the logger masks as "****" in every line while this object lives (the one masking
// function, maskSecrets in base/text.h), whatever part of the program wrote the line: a
// service's error text that echoes a token is masked before it reaches the log. Secrets
// shorter than kMinLogSecret bytes are not held: real keys and tokens are far longer, and
// masking a short word everywhere would garble every line.
inline constexpr std::size_t kMinLogSecret = 8;
class LogSecrets {
 public:
  LogSecrets() = default;
  explicit LogSecrets(std::vector<std::string> secrets) { set(std::move(secrets)); }
  ~LogSecrets() { set({}); }
  LogSecrets(const LogSecrets&) = delete;
  LogSecrets& operator=(const LogSecrets&) = delete;
  // Replaces the secrets this object holds.
  void set(std::vector<std::string> secrets);

 private:
  std::vector<std::string> held_;
};

// Logs the message as one line, writes that line to standard error too (the terminal learns
// why the game ended) and ends the process with status 1.
[[noreturn]] void fatal(std::string_view msg);

}  // namespace base
