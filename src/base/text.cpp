/*
 * Trims, cuts, escapes, masks and cleans byte strings. The escaping and cleaning loops walk the
 * text through decodeUtf8, which reports how many bytes to step over, and sort each code point
 * with the two classifiers isSpaceChar and isFormatChar. Escaping keeps a visible trace of what it
 * replaces, while cleaning drops it. The functions share no mutable state, so they can be called
 * in any order.
 */
#include "base/text.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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
  // s is longer than maxBytes here, so s[cut] exists. For the two bytes C3 A9 and a limit of 1,
  // s[1] is a continuation byte, so the cut steps back to 0 and the result is empty.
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
    // ASCII is settled without decoding; the rest of the loop sees only bytes of 0x80 and above.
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
    // A failed decode leaves n at 1, so just this byte is escaped and decoding starts afresh at
    // the next one.
    if (cp < 0) {
      appendHexByte(out, c);
    } else if (cp <= 0x9F || isFormatChar(cp)) {
      out += cp > 0xFFFF ? "\\U" : "\\u";
      for (int shift = cp > 0xFFFF ? 28 : 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 15];
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

bool isSpaceChar(int cp) {
  switch (cp) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // The -1 of a failed decode also lands here and counts as no space.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

bool isFormatChar(int cp) {
  // Unicode 15.1, general category Cf, as ranges; then the two separators.
  static constexpr std::pair<int, int> kFormat[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  if (cp == 0x2028 || cp == 0x2029) return true;
  for (const auto& [lo, hi] : kFormat)
    if (cp >= lo && cp <= hi) return true;
  return false;
}

std::string maskSecrets(std::string text, const std::vector<std::string>& secrets) {
  // Pointers are sorted instead of the strings, so the caller's list keeps its order and no secret
  // is copied.
  std::vector<const std::string*> order;
  order.reserve(secrets.size());
  for (const auto& s : secrets)
    if (!s.empty()) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(), [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
  for (const std::string* s : order) {
    std::size_t pos = 0;
    while ((pos = text.find(*s, pos)) != std::string::npos) {
      text.replace(pos, s->size(), "****");
      // Stepping over the mask just written matters for a secret such as "*", which would
      // otherwise match inside it and never finish.
      pos += 4;
    }
  }
  return text;
}

std::string cleanText(std::string_view s, std::size_t maxChars) {
  std::string out;
  out.reserve(std::min(s.size(), maxChars + 1));
  bool pendingSpace = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    const int cp = decodeUtf8(s, i, len);
    i += len;
    const bool space = isSpaceChar(cp);
    if (space) {
      // Spaces are only noted here and written before the next kept character. Leading ones vanish
      // because out is still empty, and a run of them becomes one.
      pendingSpace = !out.empty();
      continue;
    }
    // A dropped character leaves pendingSpace set, so a control character between two spaces still
    // gives a single space.
    if (cp < 33 || cp > 126) continue;  // controls, non-ASCII, invalid bytes
    if (pendingSpace) {
      if (out.size() >= maxChars) break;
      out += ' ';
      pendingSpace = false;
    }
    // The limit can fall right after a written space: "ab cd" with maxChars 3 reaches "ab " and
    // stops here, and the trim below makes it "ab".
    if (out.size() >= maxChars) break;
    out += static_cast<char>(cp);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace base
