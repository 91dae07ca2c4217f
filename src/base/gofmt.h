#pragma once
// Small text helpers for the printf-style messages: booleans and errors as "%v", quoted
// strings as "%q" and durations in the compact form "1m0s", "30m0s", "1.5s", "250ms".
#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

inline const char* goBool(bool b) { return b ? "true" : "false"; }
inline std::string goError(const Status& s) { return s.message(); }
std::string goQuote(std::string_view s);
std::string goDuration(std::chrono::nanoseconds d);

}  // namespace base
