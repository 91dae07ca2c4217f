// The settings file reader on any text. Properties: the same text gives the same settings
// twice; a text size read is an index of the table (0 to 5) whatever the file holds; text
// that is not a JSON object gives no values; each key is read on its own (a bad value of one
// never changes what the other gives); what is read writes back and reads again the same.
#include "base/json.h"
#include "fuzz_check.h"
#include "game/ui/settings.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  const game::Settings s = game::settingsFromText(text, "settings.json");
  check(game::settingsFromText(text, "settings.json") == s, "the same settings twice");
  if (s.textSize) check(*s.textSize >= 0 && *s.textSize <= 5, "a text size within the table");
  auto json = base::parseJson(text);
  if (!json || !json->is_object()) check(!s.textSize && !s.seenHowTo, "no values from a text that is not an object");
  if (json && json->is_object()) {
    for (const char* key : {"text_size", "seen_how_to"}) {
      const auto it = json->find(key);
      if (it == json->end()) continue;
      base::Json alone = base::Json::object();
      alone[key] = *it;
      const game::Settings one = game::settingsFromText(alone.dump(), "settings.json");
      check(std::string_view(key) == "text_size" ? one.textSize == s.textSize : one.seenHowTo == s.seenHowTo,
            "each key read on its own", key);
    }
  }

  const std::string written = base::toIndentedJson(game::toJson(s));
  check(game::settingsFromText(written, "settings.json") == s, "what is written reads again the same", written);
  return 0;
}
