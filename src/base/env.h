#pragma once
// The environment as the libraries read it: a lookup that tests can replace with a table.
#include <functional>
#include <string>
#include <string_view>

namespace base {

// Looks up one environment variable; an unset variable reads as empty.
using EnvLookup = std::function<std::string(std::string_view name)>;
// The process environment.
std::string processEnv(std::string_view name);

}  // namespace base
