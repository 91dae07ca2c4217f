// The touch feed on any bytes. Properties: cutting the bytes at any point gives the same lines
// as reading them whole; no line holds a line break or is longer than the limit allows; a line
// that reads is within the limits and writes back to a line that reads the same; a line that
// does not read gives an error and nothing else.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/touch_feed.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the rest is cut in two.
  const std::string_view text = fuzz::text(data + 1, size - 1);
  const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);

  platform::FeedSplitter whole, pieces;
  std::vector<std::string> a, b;
  whole.add(text, a);
  pieces.add(text.substr(0, cut), b);
  pieces.add(text.substr(cut), b);
  check(a == b, "the same lines however the bytes arrive");
  check(whole.overlong() == pieces.overlong(), "the same overlong lines however the bytes arrive");

  for (const std::string& line : a) {
    check(line.find('\n') == std::string::npos, "no line break inside a line");
    check(line.size() <= platform::kMaxFeedLine + 1, "a line within the limit");
    auto t = platform::parseFeedLine(line);
    if (!t.ok()) {
      check(!t.error().message.empty(), "a refused line says why");
      continue;
    }
    check(t->id >= 0 && t->id <= platform::kMaxFeedId, "an id within its range");
    check(t->x >= 0 && t->x <= platform::kMaxFeedCoord && t->y >= 0 && t->y <= platform::kMaxFeedCoord,
          "a point within its range");
    const std::string written = platform::feedLineText(*t);
    auto again = platform::parseFeedLine(written);
    check(again.ok() && *again == *t, "what is read writes back the same", written);
  }
  return 0;
}
