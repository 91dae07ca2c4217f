// Fitting a name into a width, on any bytes and any width: the result is a prefix of the input
// that ends on a character boundary (never inside a UTF-8 sequence), measures within the width,
// has no trailing space, and took a bounded number of measurements of short texts.
#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "fuzz_check.h"
#include "game/ui/text.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  (void)game::uiFont();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int limit = data[0] * 2;  // 0 to 510 units
  const std::string_view text = fuzz::text(data + 1, size - 1);
  int calls = 0;
  std::size_t longest = 0;
  const std::string fitted = game::fitTextBy(text, limit, [&](std::string_view t) {
    ++calls;
    longest = std::max(longest, t.size());
    return game::textWidth(t, 12);
  });
  check(text.substr(0, fitted.size()) == fitted, "the fit is a prefix of the text");
  check(calls <= game::kMaxFitMeasures, "a bounded number of measurements");
  check(longest <= 4 * (static_cast<std::size_t>(limit) + 1), "only short prefixes are measured");
  check(game::textWidth(fitted, 12) <= limit, "the fit is within the width", fitted);
  check(fitted.empty() || fitted.back() != ' ', "no trailing space");
  // The cut never splits a character: walking the input by characters lands on its end.
  std::size_t i = 0;
  while (i < fitted.size()) {
    std::size_t len = 1;
    base::decodeUtf8(text, i, len);
    i += std::max<std::size_t>(len, 1);
  }
  check(i == fitted.size(), "the fit ends on a character boundary", fitted);
  check(game::fitTextBy(text, limit, [](std::string_view t) { return game::textWidth(t, 12); }) == fitted,
        "the same fit twice");
  return 0;
}
