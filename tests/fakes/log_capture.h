/*
 * Keeps log lines in memory so a test can search, count or wait for them. The sink appends under a
 * mutex and readers search a copy taken under that same mutex, so other threads may go on logging
 * meanwhile.
 */
#pragma once
// Collects every log line while it lives (through base::setLogSink).
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/log.h"

namespace fakes {

class LogCapture {
 public:
  LogCapture() {
    base::setLogSink([this](std::string_view line) {
      std::lock_guard lock(mu_);
      lines_.emplace_back(line);
    });
  }
  // The sink holds `this`, so it is replaced before the members go.
  ~LogCapture() { base::setLogSink({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(mu_);
    return lines_;
  }
  std::string all() const {
    std::string s;
    for (const auto& l : lines()) s += l;
    return s;
  }
  // Counts lines, not occurrences: a line holding the text twice adds one.
  int count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines())
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
  bool contains(std::string_view text) const { return count(text) > 0; }
  // Waits until `n` lines hold the text.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout, int n = 1) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Counting comes before the clock check, so text already there succeeds even with a zero
    // timeout.
    while (count(text) < n) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

}  // namespace fakes
