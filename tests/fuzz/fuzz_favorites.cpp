// The favourites file reader ("favorites.json") and the name rules on any text. Properties:
// - the same text gives the same answer twice; a refusal says where ("favorites...");
// - each entry is read on its own: a skipped one is named by its place and refused when read
//   alone too; a file is refused only when no entry of it reads alone;
// - a name of its own (not a default one) is kept when no earlier such name takes it: a clash
//   is cleared on the favourite without one;
// - what is read holds at most 50 favourites, each with a swimlet;
// - names made as the store keeps them are clean (at most 18 characters, valid UTF-8, no
//   control characters, not empty), unique ignoring case, and making them again changes nothing;
// - what is read writes back and reads again the same;
// - on the raw text itself: a cleaned name is clean and stays so when cleaned again, and the
//   name order is a strict order (never both a < b and b < a, never a < a).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "fuzz_check.h"
#include "game/records/favorites.h"

namespace {

using fuzz::check;

std::string written(const std::vector<game::Favorite>& list) {
  return base::toIndentedJson(game::favoritesToJson(list));
}

bool lowerEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

void checkCleanName(const std::string& name) {
  check(game::nameChars(name) <= game::kFavoriteNameChars, "at most 18 characters", name);
  check(game::cleanFavoriteName(name) == name, "a clean name stays as it is", name);
  check(base::parseJson(base::toIndentedJson(base::Json(name))).ok(), "a clean name is valid text", name);
  for (unsigned char c : name) check(c >= 0x20 && c != 0x7F, "no control characters", name);
  check(name.empty() || (name.front() != ' ' && name.back() != ' '), "trimmed", name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);

  // The name rules on the raw bytes: the first line against the second.
  const std::size_t nl = text.find('\n');
  const std::string a(text.substr(0, std::min<std::size_t>(nl, 256)));
  const std::string b(nl == std::string_view::npos ? std::string() : std::string(text.substr(nl + 1, 256)));
  checkCleanName(game::cleanFavoriteName(a));
  check(!game::naturalLess(a, a), "never a < a", a);
  check(!(game::naturalLess(a, b) && game::naturalLess(b, a)), "never both a < b and b < a", a + " | " + b);

  std::vector<std::string> skipped;
  auto read = game::readFavorites(text, &skipped);
  auto again = game::readFavorites(text);
  check(read.ok() == again.ok(), "the same answer twice");
  const auto parsed = base::parseJson(text);
  if (parsed && parsed->is_object()) {
    const auto items = parsed->find("favorites");
    if (items != parsed->end() && items->is_array()) {
      // Every entry alone, in a file of its own.
      int good = 0, bad = 0;
      for (const auto& entry : *items) {
        base::Json alone = base::Json::object();
        alone["favorites"] = base::Json::array({entry});
        auto one = game::readFavorites(alone.dump());
        if (!one.ok()) ++bad;
        else if (!one->empty()) ++good;
      }
      if (read.ok()) {
        check(static_cast<int>(skipped.size()) <= bad, "only bad entries are skipped");
        for (const std::string& s : skipped) check(s.rfind("favorites[", 0) == 0, "a skipped entry is named", s);
      } else {
        check(good == 0, "refused only when nothing in it reads", read.error().message);
      }
    }
  }
  if (!read.ok()) {
    check(read.error().message == again.error().message, "the same refusal twice", read.error().message);
    check(read.error().message.rfind("favorites", 0) == 0, "a refusal says where", read.error().message);
    return 0;
  }
  std::vector<game::Favorite>& list = *read;
  check(list.size() <= static_cast<std::size_t>(game::kMaxFavorites), "at most 50 favourites");
  for (const auto& f : list) check(f.swimlet != nullptr, "every favourite has a swimlet");
  check(written(list) == written(*again), "the same favourites twice");

  std::vector<std::string> before;
  for (const auto& f : list) before.push_back(game::cleanFavoriteName(f.name));
  game::normalizeFavorites(list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& own = before[i];
    if (own.empty() || game::isDefaultFavoriteName(own)) continue;
    bool earlier = false;
    for (std::size_t j = 0; j < i && !earlier; ++j)
      earlier = !game::isDefaultFavoriteName(before[j]) && lowerEqual(before[j], own);
    if (!earlier) check(list[i].name == own, "a name of its own is kept", own);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    checkCleanName(list[i].name);
    check(!list[i].name.empty(), "a name for every favourite");
    for (std::size_t j = 0; j < i; ++j) check(!lowerEqual(list[i].name, list[j].name), "unique ignoring case", list[i].name);
  }
  const std::string once = written(list);
  check(!game::normalizeFavorites(list), "names made once stay", once.substr(0, 200));

  auto back = game::readFavorites(once);
  check(back.ok(), "what is written reads again", back.ok() ? "" : back.error().message);
  check(!game::normalizeFavorites(*back), "what is written needs no mending");
  check(written(*back) == once, "what is written reads again the same");
  return 0;
}
