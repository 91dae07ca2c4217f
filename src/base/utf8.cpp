/*
 * Converts between UTF-8 bytes and code points with bit masks and shifts, keeping no state between
 * calls. Decoding and encoding refuse the same code points: surrogates and values above U+10FFFF.
 */
#include "base/utf8.h"

#include <cstdint>

namespace base {

int decodeUtf8(std::string_view s, std::size_t i, std::size_t& len) {
  // Set before any check, so a caller that adds len after a failure still moves on by one byte.
  len = 1;
  if (i >= s.size()) return -1;
  const auto c0 = static_cast<unsigned char>(s[i]);
  if (c0 < 0x80) return c0;
  int need = 0;
  // min is the smallest code point that needs the length announced by the first byte. C0 80
  // decodes to 0, which is below 0x80, and is refused as overlong.
  std::uint32_t cp = 0, min = 0;
  if ((c0 & 0xE0) == 0xC0) {
    need = 1, cp = c0 & 0x1F, min = 0x80;
  } else if ((c0 & 0xF0) == 0xE0) {
    need = 2, cp = c0 & 0x0F, min = 0x800;
  } else if ((c0 & 0xF8) == 0xF0) {
    need = 3, cp = c0 & 0x07, min = 0x10000;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return -1;
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return -1;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  len = static_cast<std::size_t>(need) + 1;
  return static_cast<int>(cp);
}

bool appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return true;
}

std::size_t lastUtf8Length(std::string_view s) {
  std::size_t n = 0;
  // Walks back from the end to the first byte that is not a continuation, at most four bytes, the
  // longest UTF-8 form.
  while (n < s.size() && n < 4) {
    ++n;
    if ((static_cast<unsigned char>(s[s.size() - n]) & 0xC0) != 0x80) return n;
  }
  return s.empty() ? 0 : 1;  // not valid UTF-8: one byte
}

}  // namespace base
