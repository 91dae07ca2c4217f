#pragma once
// Values as the game's messages write them: booleans as "true"/"false", errors as their
// message, strings in double quotes with escapes ("%q" style), and durations in the compact
// form "1m0s", "30m0s", "1.5s", "250ms".
#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

inline const char* boolText(bool b) { return b ? "true" : "false"; }
inline std::string errorText(const Status& s) { return s.message(); }
std::string quoted(std::string_view s);
std::string durationText(std::chrono::nanoseconds d);
// Local time in RFC 3339 form with seconds and the zone offset: "2025-03-01T14:05:09+01:00"
// ("Z" for UTC).
std::string localTimestamp(std::chrono::system_clock::time_point t);

}  // namespace base
