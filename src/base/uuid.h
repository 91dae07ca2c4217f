#pragma once
// Random identifiers and bytes from the system's cryptographic random source.
#include <array>
#include <cstdint>
#include <string>

#include "base/result.h"

namespace base {
// A random (version 4) UUID in its 36-character text form, from the system's random source.
Result<std::string> newUUID();
// The version 4 UUID text of 16 bytes (their version and variant bits set): a run that must
// repeat draws the bytes from a seeded generator.
std::string uuidText(std::array<std::uint8_t, 16> bytes);
// Fills buf with n bytes from the system's cryptographic random source.
Status cryptoRandom(unsigned char* buf, std::size_t n);
}  // namespace base
