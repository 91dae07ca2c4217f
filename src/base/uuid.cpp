/*
 * Draws bytes from OpenSSL and formats sixteen of them as a UUID; a failed draw is passed on as an
 * error instead of an identifier.
 */
#include "base/uuid.h"

#include <fmt/format.h>
#include <openssl/rand.h>

namespace base {

Status cryptoRandom(unsigned char* buf, std::size_t n) {
  // n must fit in an int, the length type RAND_bytes takes.
  if (RAND_bytes(buf, static_cast<int>(n)) != 1) return makeError("system random source failed");
  return {};
}

Result<std::string> newUUID() {
  std::array<std::uint8_t, 16> b{};
  if (auto st = cryptoRandom(b.data(), b.size()); !st) return st.error();
  return uuidText(b);
}

std::string uuidText(std::array<std::uint8_t, 16> b) {
  // Byte 6 gets the high digit 4 for the version; byte 8 gets the top bits 10 for the variant, so
  // 0xFF becomes 0xBF.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  std::string hex;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
    hex += fmt::format("{:02x}", b[static_cast<std::size_t>(i)]);
  }
  return hex;
}

}  // namespace base
