// The chatter lines reader (the override file's parser) on any text. Properties: the same text
// gives the same lines and errors twice; every accepted line obeys every rule of the format
// (known trigger and voice, 1 to 80 printable ASCII characters, no two spaces in a row, no
// "|", only the ten blanks); every rejected row gives exactly one error, numbered with its
// row, quoting at most 200 bytes of it (and naming an unknown tag by at most 200); and the accepted lines written back as a lines file
// read again the same, without errors.
#include <algorithm>
#include <string>

#include "fuzz_check.h"
#include "game/narration/chatter_lines.h"

using fuzz::check;

namespace {

bool sameErrors(const game::ParsedChatter& a, const game::ParsedChatter& b) { return a.errors == b.errors; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  const game::ParsedChatter p = game::parseChatter(text);
  const game::ParsedChatter again = game::parseChatter(text);
  check(p.lines == again.lines && sameErrors(p, again), "the same lines and errors twice");

  std::string written;
  for (const auto& [trigger, voices] : p.lines) {
    const game::ChatterTrigger* t = game::findTrigger(trigger);
    check(t != nullptr, "an accepted line has a known trigger", trigger);
    for (const auto& [voice, lines] : voices) {
      check(std::find(game::kChatterVoices.begin(), game::kChatterVoices.end(), voice) != game::kChatterVoices.end(),
            "an accepted line has a known voice", voice);
      check(!lines.empty(), "no empty list is kept");
      for (const game::ChatterLine& l : lines) {
        check(!l.text.empty() && l.text.size() <= game::kMaxChatterTextChars, "text of 1 to 80 characters", l.text);
        check(l.text.front() != ' ' && l.text.back() != ' ', "text trimmed", l.text);
        for (std::size_t i = 0; i < l.text.size(); ++i) {
          const auto c = static_cast<unsigned char>(l.text[i]);
          check(c >= 32 && c <= 126 && c != '|', "printable ASCII without a bar", l.text);
          check(!(c == ' ' && i > 0 && l.text[i - 1] == ' '), "no two spaces in a row", l.text);
        }
        game::forEachBlank(l.text, [&](std::string_view b) { check(game::blankBit(b) != 0, "only the ten blanks", b); });
        written += trigger + " | " + voice + " | " + l.text + (l.chat ? " | chat\n" : "\n");
      }
    }
  }

  // One numbered error per rejected row, in row order.
  std::size_t rows = 0, content = 0;
  std::string_view rest = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  for (;;) {
    ++rows;
    const std::size_t nl = rest.find('\n');
    std::string_view row = rest.substr(0, nl);
    while (!row.empty() && std::string_view(" \t\n\r\v\f").find(row.front()) != std::string_view::npos) row.remove_prefix(1);
    if (!row.empty() && row.front() != '#') ++content;
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  check(p.lineCount() + p.errors.size() == content, "every row is a line or one error");
  std::size_t last = 0;
  for (const std::string& e : p.errors) {
    check(e.rfind("line ", 0) == 0, "an error starts with its row number", e);
    const std::size_t n = std::stoul(e.substr(5));
    check(n > last && n <= rows, "errors numbered by row, in order", e);
    last = n;
    // The message (an unknown tag at most 200 bytes) and a quote of at most 200 bytes, each
    // byte written as at most 4 characters.
    check(e.size() <= 120 + 5 * game::kMaxQuotedRowBytes, "a quote of at most 200 bytes", e);
  }

  const game::ParsedChatter back = game::parseChatter(written);
  check(back.errors.empty(), "written lines read without errors", back.errors.empty() ? "" : back.errors[0]);
  check(back.lines == p.lines, "what is read writes back the same", written);
  return 0;
}
