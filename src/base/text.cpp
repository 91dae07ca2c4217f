#include "base/text.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstdint>

namespace base {

std::string_view trimSpaceView(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::string trimSpace(std::string_view s) { return std::string(trimSpaceView(s)); }

std::string_view cutAtCharBoundary(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  std::size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut);
}

namespace {

constexpr const char* kHex = "0123456789abcdef";

void appendHexByte(std::string& out, unsigned char c) {
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string escapeControl(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else if (c < 0x20 || c == 0x7F) appendHexByte(out, c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t n = 1;
    const int cp = decodeUtf8(s, i, n);
    if (cp < 0) {
      appendHexByte(out, c);
    } else if (cp <= 0x9F) {
      out += "\\u00";
      out += kHex[(cp >> 4) & 15];
      out += kHex[cp & 15];
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

namespace {

// White space other than the ASCII space, which cleanText turns into a space.
bool isOtherSpace(int cp) {
  switch (cp) {
    case '\t': case '\n': case '\v': case '\f': case '\r':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

std::string cleanText(std::string_view s, std::size_t maxChars) {
  std::string out;
  out.reserve(std::min(s.size(), maxChars + 1));
  bool pendingSpace = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    const int cp = decodeUtf8(s, i, len);
    i += len;
    const bool space = cp == ' ' || isOtherSpace(cp);
    if (space) {
      pendingSpace = !out.empty();
      continue;
    }
    if (cp < 33 || cp > 126) continue;  // controls, non-ASCII, invalid bytes
    if (pendingSpace) {
      if (out.size() >= maxChars) break;
      out += ' ';
      pendingSpace = false;
    }
    if (out.size() >= maxChars) break;
    out += static_cast<char>(cp);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace base
