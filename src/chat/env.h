#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace chat {
// Looks up one environment variable; an unset variable reads as empty.
using EnvLookup = std::function<std::string(std::string_view name)>;
// The process environment.
std::string processEnv(std::string_view name);
// The text with surrounding white space removed.
std::string trimSpace(std::string_view s);
}  // namespace chat
