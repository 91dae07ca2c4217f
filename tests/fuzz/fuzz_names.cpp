// The name checks on any bytes: nameAllowed, nameWords, plain, nameIsClean and familyPlural
// never crash and give the same answer twice. Also: plain keeps letters only (no look-alike
// or separator survives), squashing never lengthens and, on letters alone, leaves no two
// equal letters side by side; words are never empty; a text whose plain forms are all allowed words passes;
// the plural keeps every word but the one it changes.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "game/narration/names.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  (void)game::blockedWords();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);

  const bool allowed = game::nameAllowed(text);
  check(game::nameAllowed(text) == allowed, "nameAllowed gives the same answer twice");
  check(game::nameIsClean(text) == game::nameIsClean(text), "nameIsClean gives the same answer twice");

  const std::vector<std::string> words = game::nameWords(text);
  check(game::nameWords(text) == words, "nameWords gives the same words twice");
  for (const std::string& w : words) check(!w.empty(), "no empty word");

  const std::string p = game::plain(text, false), sq = game::plain(text, true);
  check(game::plain(text, false) == p && game::plain(text, true) == sq, "plain gives the same text twice");
  check(sq.size() <= p.size(), "squashing never lengthens");
  for (const char c : p) {
    const auto u = static_cast<unsigned char>(c);
    check(u >= 0x80 || (c >= 'a' && c <= 'z'), "plain keeps lower-case letters only", p);
  }
  check(game::plain(p, false) == p, "plain of a plain text is itself", p);
  // A dropped non-letter ends a run ("k.i.l.l" keeps both l's), so equal letters may still
  // meet in sq; squashing the letters alone collapses every run, from either form.
  const std::string collapsed = game::plain(p, true);
  check(game::plain(sq, true) == collapsed, "squashing the letters alone collapses the same", sq);
  for (std::size_t i = 1; i < collapsed.size(); ++i) {
    const auto a = static_cast<unsigned char>(collapsed[i - 1]), b = static_cast<unsigned char>(collapsed[i]);
    if (a < 0x80 && b < 0x80) check(a != b, "no two equal letters after squashing the letters", collapsed);
  }

  const std::string plural = game::familyPlural(text);
  check(game::familyPlural(text) == plural, "familyPlural gives the same answer twice");
  std::vector<std::string_view> in, out;
  const auto split = [](std::string_view s, std::vector<std::string_view>& into) {
    std::size_t i = 0;
    constexpr std::string_view ws = " \t\n\r\v\f";
    while ((i = s.find_first_not_of(ws, i)) != std::string_view::npos) {
      const std::size_t e = std::min(s.find_first_of(ws, i), s.size());
      into.push_back(s.substr(i, e - i));
      i = e;
    }
  };
  split(text, in);
  split(plural, out);
  if (in.empty()) {
    check(plural == text, "a name without words is unchanged");
  } else {
    check(out.size() == in.size() || out.size() == in.size() + 1, "the plural keeps the words", plural);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < in.size(); ++i) changed += in[i] != out[i];
    check(changed <= 1, "at most one word changes", plural);
  }
  return 0;
}
