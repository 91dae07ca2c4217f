/*
 * Copies a variable's value out of getenv, turning null into empty text.
 */
#include "base/env.h"

#include <cstdlib>

namespace base {

std::string processEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

}  // namespace base
