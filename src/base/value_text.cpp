/*
 * Builds message text for strings, durations and times. Strings are decoded one character at a
 * time and escaped where needed. Durations are worked out in whole nanoseconds with integer
 * division, so no digit is lost to floating-point rounding. Timestamps depend on the process's
 * time zone setting.
 */
#include "base/value_text.h"

#include <cstdint>
#include <ctime>
#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"

namespace base {
namespace {

// Trailing zeros of a fixed-point fraction are dropped: "1.500" -> "1.5", "2.000" -> "2".
std::string fixedTrim(std::uint64_t whole, std::uint64_t frac, int digits) {
  std::string out = std::to_string(whole);
  if (frac == 0) return out;
  // Padding to the full width keeps leading zeros: 5 with three digits becomes "005", so a whole
  // part of 1 gives "1.005".
  std::string f = fmt::format("{:0{}}", frac, digits);
  while (!f.empty() && f.back() == '0') f.pop_back();
  return out + "." + f;
}

}  // namespace

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    const int r = decodeUtf8(s, i, len);
    if (r < 0) {
      // The raw byte is printed, as r is -1 here; len is 1, so the next byte is tried on its own.
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[i]));
    } else if (r == '"' || r == '\\') {
      out += '\\';
      out += static_cast<char>(r);
    } else if (r >= 0x20 && r != 0x7F && r < 0x80) {
      out += static_cast<char>(r);
    } else if (r == '\a') out += "\\a";
    else if (r == '\b') out += "\\b";
    else if (r == '\f') out += "\\f";
    else if (r == '\n') out += "\\n";
    else if (r == '\r') out += "\\r";
    else if (r == '\t') out += "\\t";
    else if (r == '\v') out += "\\v";
    else if (r < 0x20 || r == 0x7F) out += fmt::format("\\x{:02x}", r);
    else if (r < 0xA0 || isFormatChar(r)) {
      out += r > 0xFFFF ? fmt::format("\\U{:08x}", r) : fmt::format("\\u{:04x}", r);
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  out += '"';
  return out;
}

std::string durationText(std::chrono::nanoseconds d) {
  std::int64_t ns = d.count();
  if (ns == 0) return "0s";
  std::string sign;
  std::uint64_t u;
  if (ns < 0) {
    sign = "-";
    // Negating the smallest int64 directly would overflow. Adding 1 first and giving it back in
    // unsigned arithmetic covers that value too.
    u = static_cast<std::uint64_t>(-(ns + 1)) + 1;
  } else {
    u = static_cast<std::uint64_t>(ns);
  }
  if (u < 1000000000ull) {
    if (u < 1000ull) return sign + std::to_string(u) + "ns";
    // The two bytes are the UTF-8 form of the micro sign U+00B5; 1500 ns has whole part 1 and
    // fraction 500, giving 1.5 of them.
    if (u < 1000000ull) return sign + fixedTrim(u / 1000, u % 1000, 3) + "\xC2\xB5s";
    return sign + fixedTrim(u / 1000000, u % 1000000, 6) + "ms";
  }
  const std::uint64_t secNs = u % 60000000000ull;
  std::uint64_t minutes = u / 60000000000ull;
  std::string out = fixedTrim(secNs / 1000000000ull, secNs % 1000000000ull, 9) + "s";
  if (minutes > 0) {
    const std::uint64_t hours = minutes / 60;
    minutes %= 60;
    // Minutes are written even when they are 0 after the hours are taken out: 3600 s gives 60
    // minutes, then 1 hour and 0 minutes, so "1h0m0s".
    out = std::to_string(minutes) + "m" + out;
    if (hours > 0) out = std::to_string(hours) + "h" + out;
  }
  return sign + out;
}

std::string localTimestamp(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
  const long off = tm.tm_gmtoff;
  if (off == 0) return std::string(when) + "Z";
  // The sign is written separately, so the division works on a positive offset: -12600 seconds
  // gives 3 and 30, printed as "-03:30".
  const long a = off < 0 ? -off : off;
  return fmt::format("{}{}{:02}:{:02}", when, off < 0 ? '-' : '+', a / 3600, (a / 60) % 60);
}

}  // namespace base
