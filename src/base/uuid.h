#pragma once
// Random identifiers and bytes from the system's cryptographic random source.
#include <string>

#include "base/result.h"

namespace base {
// A random (version 4) UUID in its 36-character text form, from the system's random source.
Result<std::string> newUUID();
// Fills buf with n bytes from the system's cryptographic random source.
Status cryptoRandom(unsigned char* buf, std::size_t n);
}  // namespace base
