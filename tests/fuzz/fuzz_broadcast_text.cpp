// The stream text file on any bytes: every tip, chat line and the banner is printable ASCII
// within its limit (90, 200, 60), with no double, leading or trailing space; no tip or chat line
// is empty; the texts written back in the file's form read back the same; reading twice gives
// the same texts.
#include <string>

#include "fuzz_check.h"
#include "game/broadcast/stream_text.h"

using fuzz::check;

namespace {

void checkText(const std::string& s, std::size_t max, bool mayBeEmpty) {
  check(mayBeEmpty || !s.empty(), "no empty tip or chat line");
  check(s.size() <= max, "within its limit", s);
  for (char c : s) check(c >= 32 && c <= 126, "printable ASCII", s);
  check(s.empty() || (s.front() != ' ' && s.back() != ' '), "no space at either end", s);
  check(s.find("  ") == std::string::npos, "no double space", s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file = fuzz::text(data, size);
  const game::StreamText t = game::parseStreamText(file);
  for (const auto& tip : t.tips) checkText(tip, game::kMaxTipChars, false);
  for (const auto& line : t.chat) checkText(line, game::kMaxChatLineChars, false);
  checkText(t.banner, game::kMaxBannerChars, true);
  check(game::parseStreamText(file) == t, "reading twice gives the same texts");
  check(game::parseStreamText(game::streamTextFile(t)) == t, "what is read writes back the same");
  return 0;
}
