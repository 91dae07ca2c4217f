/*
 * Builds each line from a timestamp and the masked message, then hands it to the sink or, without
 * one, to standard error. Secrets are counted across their holders, and a flat list for masking is
 * rebuilt on every change. Sink and secrets have a mutex each, and masking ends before the sink's
 * is taken.
 */
#include "base/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include "base/text.h"

namespace base {
namespace {
std::mutex gSinkMu;
LogSink gSink;
bool gSinkReachesStderr = false;
std::atomic<bool> gDebug{false};

std::mutex gSecretsMu;
std::map<std::string, int> gSecretCounts;  // each secret held, and by how many LogSecrets
std::vector<std::string> gSecrets;         // the keys of gSecretCounts

std::string maskLogSecrets(std::string_view msg) {
  std::lock_guard lock(gSecretsMu);
  if (gSecrets.empty()) return std::string(msg);
  return maskSecrets(std::string(msg), gSecrets);
}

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

void LogSecrets::set(std::vector<std::string> secrets) {
  std::erase_if(secrets, [](const std::string& s) { return s.size() < kMinLogSecret; });
  std::lock_guard lock(gSecretsMu);
  // A secret held by two objects counts 2; when one lets go it falls to 1 and stays masked, and
  // only at 0 is it erased.
  for (const auto& s : secrets) ++gSecretCounts[s];
  for (const auto& s : held_)
    if (auto it = gSecretCounts.find(s); it != gSecretCounts.end() && --it->second <= 0) gSecretCounts.erase(it);
  held_ = std::move(secrets);
  gSecrets.clear();
  for (const auto& [s, n] : gSecretCounts) gSecrets.push_back(s);
}

namespace {
// Writes one line to the sink; also to standard error when alsoStderr and the sink does not.
void writeLine(std::string_view msg, bool alsoStderr) {
  std::string line = logTimestamp();
  line.append(maskLogSecrets(msg));
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  // Held while the sink runs, so lines come out one at a time; a sink must not log, as that would
  // lock this mutex again.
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
  // _Exit runs no destructors or exit handlers, so buffered output is flushed first.
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace base
