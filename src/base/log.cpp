#include "base/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace base {
namespace {
std::mutex gSinkMu;
LogSink gSink;
bool gSinkReachesStderr = false;
std::atomic<bool> gDebug{false};

void writeStderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

void setLogSink(LogSink sink, bool reachesStderr) {
  std::lock_guard lock(gSinkMu);
  gSink = std::move(sink);
  gSinkReachesStderr = reachesStderr;
}

std::string logTimestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S ", &tm);
  return buf;
}

namespace {
// Writes one line to the sink; also to standard error when alsoStderr and the sink does not.
void writeLine(std::string_view msg, bool alsoStderr) {
  std::string line = logTimestamp();
  line.append(msg);
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  std::lock_guard lock(gSinkMu);
  if (gSink) gSink(line);
  if (!gSink || (alsoStderr && !gSinkReachesStderr)) writeStderr(line);
}
}  // namespace

void logLine(std::string_view msg) { writeLine(msg, false); }

bool debugMode() { return gDebug.load(std::memory_order_relaxed); }
void setDebugMode(bool on) { gDebug.store(on, std::memory_order_relaxed); }

void fatal(std::string_view msg) {
  writeLine(msg, true);
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace base
