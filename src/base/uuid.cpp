#include "base/uuid.h"

#include <fmt/format.h>
#include <openssl/rand.h>

namespace base {

Status cryptoRandom(unsigned char* buf, std::size_t n) {
  if (RAND_bytes(buf, static_cast<int>(n)) != 1) return makeError("system random source failed");
  return {};
}

Result<std::string> newUUID() {
  unsigned char b[16];
  if (auto st = cryptoRandom(b, sizeof b); !st) return st.error();
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  std::string hex;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
    hex += fmt::format("{:02x}", b[i]);
  }
  return hex;
}

}  // namespace base
