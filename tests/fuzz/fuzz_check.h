#pragma once
// What the fuzz targets share: a property check that stops the run with a message (libFuzzer
// then keeps the input as a crash), the input as text, and a log that goes nowhere.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/log.h"

namespace fuzz {

// Stops the run when a property does not hold.
inline void check(bool holds, std::string_view property, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "\nproperty failed: %.*s\n", static_cast<int>(property.size()), property.data());
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits off the text up to the first line break (all of it when there is none).
inline std::string_view firstLine(std::string_view& rest) {
  const auto nl = rest.find('\n');
  const std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  return line;
}

// An HTTP status from the first line (a decimal number, anything else gives 200), the rest
// as the body.
inline int statusOf(std::string_view& rest) {
  const std::string_view line = firstLine(rest);
  int status = 200;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), status);
  if (ec != std::errc() || end != line.data() + line.size()) status = 200;
  return status;
}

// Readers log their refusals; a fuzz run keeps quiet.
inline void quietLog() {
  base::setLogSink([](std::string_view) {});
}

}  // namespace fuzz
