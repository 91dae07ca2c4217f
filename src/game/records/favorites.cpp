/*
 * Keeps a capped list of named swimlets in natural name order, together with its JSON file.
 * Incoming names are cleaned and then numbered until no other favourite has them. load() reads the
 * file or its backup, settles names, hands out ids and sorts. Adding saves at once, while
 * removing, renaming and replacing just mark the list dirty for saveIfDirty(). hasBody() compares
 * change counters to know when its set of body keys is out of date.
 */
#include "game/records/favorites.h"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <fmt/printf.h>
#include <numeric>

#include "base/file_read.h"
#include "base/log.h"
#include "base/utf8.h"
#include "base/value_text.h"
#include "game/creatures/breeding.h"
#include "game/files/data_dir.h"
#include "game/records/body_key.h"

namespace game {
namespace {

// The code point at s[i] (advancing i past it), or -1 for a byte that starts no valid UTF-8
// character (i then moves one byte on).
int nextRune(std::string_view s, std::size_t& i) {
  std::size_t len = 1;
  const int cp = base::decodeUtf8(s, i, len);
  i += len;
  return cp;
}

// Unicode's white space characters as fixed ranges, so the locale plays no part.
bool isSpaceRune(int cp) {
  return cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Control characters, the marks and overrides that turn text around, the byte-order mark,
// annotation marks and non-characters: nothing a name shows.
bool isHiddenRune(int cp) {
  // The last test matches the final two code points of every plane, such as U+FFFE and U+1FFFF.
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

std::string trimSpaces(std::string s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The first n characters of a UTF-8 text.
std::string firstChars(std::string_view s, int n) {
  std::size_t i = 0;
  // An undecodable byte counts as one character here, just as in nameChars(), so cutting and
  // counting agree.
  for (int k = 0; k < n && i < s.size(); ++k) nextRune(s, i);
  return std::string(s.substr(0, i));
}

// Bytes outside A to Z pass unchanged, which leaves multi-byte UTF-8 characters whole but also
// means that accented capitals differ from their small letters.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  // Lowering ASCII letters does not change the length, so texts of different sizes can't match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The name without a trailing space and digits ("Moss 2" -> "Moss"), trimmed.
std::string withoutNumber(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && isDigit(name[end - 1])) --end;
  // Without digits at the end, with nothing but digits, or without a space before them, the name
  // stays whole: "Moss2" and "42" come back as they are.
  if (end == name.size() || end == 0 || name[end - 1] != ' ') return std::string(name);
  return trimSpaces(std::string(name.substr(0, end - 1)));
}

// Compares two runs of digits as whole numbers of any length: -1, 0 or 1.
int compareNumbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  // With leading zeros gone, the longer run is the larger number, and runs of equal length compare
  // as text. No integer is built, so nothing can overflow.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Cuts the leading run of digits or of non-digits off s and returns it: "moss 12b" gives "moss ",
// "12" and "b". s must not be empty, as its first character is read at once.
std::string_view nextChunk(std::string_view& s) {
  std::size_t n = 1;
  const bool digits = isDigit(s[0]);
  while (n < s.size() && isDigit(s[n]) == digits) ++n;
  const std::string_view chunk = s.substr(0, n);
  s.remove_prefix(n);
  return chunk;
}

// A free name for `name` among `list`, where `self` does not count.
std::string uniqueIn(const std::vector<Favorite>& list, std::string_view name, const Favorite* self) {
  // self is recognised by its address, so it has to point into this very list; a copy of the
  // favourite would clash with itself.
  const auto taken = [&](std::string_view candidate) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Favorite& f) { return &f != self && sameIgnoringCase(f.name, candidate); });
  };
  if (!taken(name)) return std::string(name);
  // Dropping an existing number first lets a clash on "Moss 2" lead to "Moss 3" and not to "Moss 2
  // 2".
  std::string base = withoutNumber(name);
  if (base.empty()) base = std::string(name);
  // At most 50 favourites: one of the first 51 numbers is free.
  for (int n = 2;; ++n) {
    const std::string suffix = fmt::format(" {}", n);
    const int room = kFavoriteNameChars - static_cast<int>(suffix.size());
    std::string b = base;
    // When the result would be too long, the base is shortened and the number kept. The suffix is
    // plain ASCII, so its size in bytes is also its length in characters.
    if (nameChars(b) + static_cast<int>(suffix.size()) > kFavoriteNameChars) b = trimSpaces(firstChars(b, room));
    const std::string candidate = b + suffix;
    if (!taken(candidate)) return candidate;
  }
}

std::string nextDefaultIn(const std::vector<Favorite>& list) {
  // Takes the lowest free number, so gaps are filled: with "Favorite 1" and "Favorite 3" present
  // the result is "Favorite 2". The comparison is case-sensitive, which is why addNamed() and
  // normalizeFavorites() still pass the result through uniqueIn().
  for (int n = 1;; ++n) {
    const std::string name = fmt::format("Favorite {}", n);
    if (std::none_of(list.begin(), list.end(), [&](const Favorite& f) { return f.name == name; })) return name;
  }
}

std::string nowText() { return base::localTimestamp(std::chrono::system_clock::now()); }

}  // namespace

// Drops undecodable bytes and hidden characters, turns each run of white space into one space and
// stops at the length limit. A space is held back until another character follows, so none is left
// at either end.
std::string cleanFavoriteName(std::string_view raw) {
  std::string out;
  bool space = false;
  int chars = 0;
  for (std::size_t i = 0; i < raw.size() && chars < kFavoriteNameChars;) {
    const int cp = nextRune(raw, i);
    if (cp < 0) continue;
    // Tested before isHiddenRune(), which also matches tab and newline; the other way round, words
    // separated by a tab would run together.
    if (isSpaceRune(cp)) {
      space = !out.empty();
      continue;
    }
    if (isHiddenRune(cp)) continue;
    if (space) {
      out += ' ';
      space = false;
      // The held space can take up the last place. The character after it is then dropped, and
      // trimSpaces() below removes the space.
      if (++chars == kFavoriteNameChars) break;
    }
    base::appendUtf8(out, static_cast<char32_t>(cp));
    ++chars;
  }
  return trimSpaces(std::move(out));
}

// Refuses tab and newline as well, which cleanFavoriteName() would turn into spaces.
bool favoriteNameChar(char32_t c) { return !isHiddenRune(static_cast<int>(c)); }

int nameChars(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) nextRune(s, i);
  return n;
}

bool isDefaultFavoriteName(std::string_view s) {
  constexpr std::string_view prefix = "Favorite ";
  // The prefix alone is not a default name, and case counts: "favorite 3" is treated as a name the
  // player gave.
  if (s.size() <= prefix.size() || s.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(prefix.size()), s.end(), isDigit);
}

// Compares the names run by run without regard to ASCII case, taking digit runs as numbers, so
// "Moss 9" comes before "Moss 10".
bool naturalLess(std::string_view a0, std::string_view b0) {
  const std::string la = lowerAscii(a0), lb = lowerAscii(b0);
  std::string_view a = la, b = lb;
  while (!a.empty() && !b.empty()) {
    const std::string_view ca = nextChunk(a), cb = nextChunk(b);
    if (ca == cb) continue;
    if (isDigit(ca[0]) && isDigit(cb[0])) {
      if (const int c = compareNumbers(ca, cb); c != 0) return c < 0;
    }
    // Digit runs of equal value but different leading zeros also end up here, so "Moss 007" sorts
    // before "Moss 7" and the two don't count as equal.
    return ca < cb;
  }
  // One name is the beginning of the other, and the shorter goes first. Equal names give false, as
  // a sort's comparison must.
  return a.size() < b.size();
}

// --- the file's form ---

base::OrderedJson toJson(const Favorite& f) {
  base::OrderedJson j;
  j["name"] = f.name;
  j["saved"] = f.saved;
  // The swimlet must not be null; neither readFavorites() nor addNamed() lets an entry without one
  // into its list.
  j["swimlet"] = toJson(*f.swimlet);
  return j;
}

base::OrderedJson favoritesToJson(const std::vector<Favorite>& list) {
  base::OrderedJson items = base::OrderedJson::array();
  for (const Favorite& f : list) items.push_back(toJson(f));
  base::OrderedJson j;
  j["favorites"] = std::move(items);
  return j;
}

base::Result<std::vector<Favorite>> readFavorites(std::string_view text, std::vector<std::string>* skipped) {
  auto j = base::parseJson(text);
  if (!j) return base::makeError("favorites: " + j.error().message);
  base::ObjectReader r(*j, "favorites");
  if (!r.ok()) return r.status().error();
  std::vector<Favorite> out;
  const base::Json* items = r.child("favorites");
  if (!items) return out;
  if (!items->is_array()) return base::makeError("favorites: \"favorites\": expected a list");
  // Each entry is read on its own: a bad one is skipped and named, the others are kept.
  std::vector<std::string> bad;
  // The limit applies to the entries kept, so bad ones do not use up places.
  for (std::size_t i = 0; i < items->size() && out.size() < static_cast<std::size_t>(kMaxFavorites); ++i) {
    const base::Json& item = (*items)[i];
    // A null entry, like one without a swimlet further down, is passed over without counting as
    // bad. A list of nothing but these reads as empty and not as an error.
    if (item.is_null()) continue;
    const std::string where = fmt::format("favorites[{}]", i);
    Favorite f;
    base::ObjectReader fr(item, where);
    fr.stringField("name", f.name, kMaxFavoriteNameBytes).stringField("saved", f.saved, 64);
    if (!fr.ok()) {
      bad.push_back(fr.status().message());
      continue;
    }
    const base::Json* sw = fr.child("swimlet");
    if (!sw) continue;
    f.swimlet = newSwimlet();
    if (base::Status st = fromJson(*f.swimlet, *sw); !st.ok()) {
      bad.push_back(fmt::format("{}: {}", where, st.message()));
      continue;
    }
    out.push_back(std::move(f));
  }
  // Refused only when nothing in it could be read.
  if (!bad.empty() && out.empty()) {
    const std::string more = bad.size() > 1 ? fmt::format(" (and {} more)", bad.size() - 1) : std::string();
    return base::makeError("favorites: " + bad.front() + more);
  }
  // Filled on success alone; after an error the caller's list is untouched.
  if (skipped) *skipped = std::move(bad);
  return out;
}

// Gives each favourite a clean name that no other has, and tells whether any name changed. The
// first pass sorts the entries into kinds, the second hands out names kind by kind; the entries
// themselves stay in their places.
bool normalizeFavorites(std::vector<Favorite>& list) {
  // A name of its own (one the player gave, not a default one) is kept first, so that a clash
  // is always cleared on the favourite without one: the first holder of each such name keeps
  // it, then later holders of the same name get a number, then default names are kept, then a
  // default (or missing) name gives way to the swimlet's own name, and a missing name without
  // one takes the first free default one. Within each kind, earlier favourites in the list come first.
  enum Kind { kOwn, kOwnAgain, kDefault, kTakesOwnName, kEmpty };
  std::vector<std::string> wanted(list.size());
  std::vector<Kind> kinds(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    wanted[i] = cleanFavoriteName(list[i].name);
    const std::string own = list[i].swimlet ? cleanFavoriteName(list[i].swimlet->ownName) : std::string();
    if (wanted[i].empty()) {
      // No name at all: as a default name would, it takes the swimlet's own name when there is
      // one (a default name given now would give way to it at the next load).
      if (own.empty()) {
        kinds[i] = kEmpty;
      } else {
        wanted[i] = own;
        kinds[i] = kTakesOwnName;
      }
    } else if (!isDefaultFavoriteName(wanted[i])) {
      bool again = false;
      for (std::size_t j = 0; j < i && !again; ++j)
        again = (kinds[j] == kOwn || kinds[j] == kOwnAgain) && sameIgnoringCase(wanted[j], wanted[i]);
      kinds[i] = again ? kOwnAgain : kOwn;
    } else if (!own.empty()) {
      wanted[i] = own;
      kinds[i] = kTakesOwnName;
    } else {
      kinds[i] = kDefault;
    }
  }
  // The names given so far, for the clash checks.
  std::vector<Favorite> done;
  done.reserve(list.size());
  std::vector<std::string> names(list.size());
  // Take "Moss", "Favorite 1" whose swimlet's own name is "Moss", and "moss". The first keeps its
  // name, the third becomes "moss 2" in the next round, and the second, coming later, finds both
  // taken and becomes "Moss 3".
  for (const Kind kind : {kOwn, kOwnAgain, kDefault, kTakesOwnName, kEmpty}) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (kinds[i] != kind) continue;
      const std::string name = kind == kEmpty ? nextDefaultIn(done) : wanted[i];
      names[i] = uniqueIn(done, name, nullptr);
      // The clash checks look at names alone, so these entries need no swimlet, time or id.
      done.push_back(Favorite{names[i], {}, nullptr, 0});
    }
  }
  bool changed = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Compared with the name as it was read, so mere cleaning also counts as a change and makes
    // load() write the file again.
    if (names[i] != list[i].name) changed = true;
    list[i].name = std::move(names[i]);
  }
  return changed;
}

// --- the store ---

void FavoritesStore::status(const std::string& text) const {
  if (events.setStatus) events.setStatus(text);
}

// Replaces the list with the file's, or with the backup's when the file can't be read. The old
// list stays in place until a reading has worked, so a failed load leaves it as it was.
base::Status FavoritesStore::load() {
  if (file_.empty()) return base::makeError("favorites: no data folder");
  std::vector<Favorite> read;
  auto text = base::readDataFile(file_);
  base::Status failure;
  if (text && !*text) return {};  // no file yet: an empty store
  if (text) {
    std::vector<std::string> skipped;
    auto list = readFavorites(**text, &skipped);
    if (list) read = std::move(*list);
    else failure = list.error();
    for (const std::string& entry : skipped)
      base::logf("Favorites: %s: skipped %s (the rest is kept)", file_.string(), entry);
  } else {
    failure = text.error();
  }
  bool fromBackup = false;
  if (!failure.ok()) {
    // Keep the unreadable file for the player, out of the way of the next write, and try the
    // version before it.
    auto aside = moveAside(file_);
    if (aside) base::logf("Favorites: can't read %s (%s); kept it as %s", file_.string(), failure.message(), aside->string());
    else base::logf("Favorites: can't read %s (%s); %s", file_.string(), failure.message(), aside.error().message);
    // The ending is added to the whole file name: "a.json" gives "a.json.bak".
    const std::filesystem::path bak = file_.string() + ".bak";
    auto bakText = base::readDataFile(bak);
    // Without a usable backup the caller gets the error of the main file, not that of the backup.
    if (!bakText || !*bakText) return failure;
    std::vector<std::string> skipped;
    auto list = readFavorites(**bakText, &skipped);
    if (!list) {
      base::logf("Favorites: can't read the backup %s either (%s)", bak.string(), list.error().message);
      return failure;
    }
    base::logf("Favorites: using the backup %s", bak.string());
    for (const std::string& entry : skipped)
      base::logf("Favorites: %s: skipped %s (the rest is kept)", bak.string(), entry);
    read = std::move(*list);
    fromBackup = true;
  }
  const bool renamed = normalizeFavorites(read);
  list_ = std::move(read);
  // Ids are not written to the file, so each load gives out new ones.
  for (Favorite& f : list_) f.id = newId();
  changed();
  base::logf("Loaded %d favorite rozirozu\n", count());
  const bool reordered = sort();
  // Writes back when the list no longer matches the file on disk. A failed save is just logged,
  // because the list itself is loaded and stays dirty for the next attempt.
  if (renamed || reordered || fromBackup) {
    dirty_ = true;
    if (base::Status st = save(); !st.ok()) base::logf("Error saving favorites: %s\n", st.message());
  }
  return {};
}

base::Status FavoritesStore::save() {
  // The mark is set before the write, so that a failed write is tried again at the next save
  // point whoever asked for it.
  dirty_ = true;
  if (file_.empty()) return base::makeError("favorites: no data folder");
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) return base::makeError(fmt::format("mkdir {}: {}", file_.parent_path().string(), ec.message()));
  if (base::Status st = writeJSONFile(file_, favoritesToJson(list_)); !st.ok()) return st;
  dirty_ = false;
  return {};
}

void FavoritesStore::saveIfDirty() {
  if (!dirty_) return;
  if (base::Status st = save(); !st.ok()) {
    base::logf("Error saving favorites: %s\n", st.message());
    status("Saving favorites failed!");
  }
}

// Takes the first of the three names that is not empty. If all are empty, addNamed() supplies a
// default one.
const Favorite* FavoritesStore::add(const Swimlet& s) {
  const std::string& name = !s.name.empty() ? s.name : !s.cardName.empty() ? s.cardName : s.ownName;
  return addNamed(s, name);
}

// Stores a copy with its names, age and children reset. Returns null when the list is full or the
// copy fails, but a failed save still keeps the entry. The pointer leads into the list and holds
// until the list is next altered.
const Favorite* FavoritesStore::addNamed(const Swimlet& s, std::string_view rawName) {
  if (count() >= kMaxFavorites) {
    status(fmt::format("Favorites full ({})", kMaxFavorites));
    return nullptr;
  }
  auto copy = cloneSwimlet(s);
  if (!copy) {
    base::logf("Error copying favorite: %s\n", copy.error().message);
    return nullptr;
  }
  (*copy)->name.clear();
  (*copy)->cardName.clear();
  (*copy)->age = 0;
  (*copy)->children = 0;
  std::string name = cleanFavoriteName(rawName);
  if (name.empty()) name = nextDefaultName();
  name = uniqueName(name, nullptr);
  // Remembered because sort() may move the new entry; the search at the end finds it again by id.
  const std::uint64_t id = newId();
  list_.push_back(Favorite{name, nowText(), std::move(*copy), id});
  changed();
  sort();
  if (base::Status st = save(); !st.ok()) {
    base::logf("Error saving favorites: %s\n", st.message());
    status("Saving favorites failed!");
  } else {
    status("Saved favorite: " + name);
  }
  for (const Favorite& f : list_)
    if (f.id == id) return &f;
  return nullptr;
}

std::string FavoritesStore::uniqueName(std::string_view name, const Favorite* self) const {
  return uniqueIn(list_, name, self);
}

std::string FavoritesStore::nextDefaultName() const { return nextDefaultIn(list_); }

bool FavoritesStore::sort() {
  // Positions are sorted instead of the entries, so that listeners can follow the move: order[k]
  // is the old index of what now stands at k. "Moss 10", "Moss 9" gives {1, 0}.
  std::vector<int> order(list_.size());
  std::iota(order.begin(), order.end(), 0);
  // A stable sort keeps equal names in their old order, so a list already sorted is seen as
  // unmoved and raises no event.
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return naturalLess(list_[static_cast<std::size_t>(a)].name, list_[static_cast<std::size_t>(b)].name); });
  bool moved = false;
  for (std::size_t i = 0; i < order.size(); ++i) moved = moved || order[i] != static_cast<int>(i);
  if (!moved) return false;
  std::vector<Favorite> sorted;
  sorted.reserve(list_.size());
  for (int k : order) sorted.push_back(std::move(list_[static_cast<std::size_t>(k)]));
  list_ = std::move(sorted);
  changed();
  if (events.reordered) events.reordered(order);
  return true;
}

// Later entries move down by one index. The remaining order is still sorted, so no sort is needed.
void FavoritesStore::remove(int index) {
  if (index < 0 || index >= count()) return;
  list_.erase(list_.begin() + index);
  dirty_ = true;
  changed();
}

// Returns the name now in force: the old one if the new text cleans to nothing, a numbered one
// after a clash, or an empty text for a bad index.
std::string FavoritesStore::rename(int index, std::string_view rawName) {
  if (index < 0 || index >= count()) return {};
  Favorite& f = list_[static_cast<std::size_t>(index)];
  std::string name = cleanFavoriteName(rawName);
  if (name.empty()) return f.name;
  // Passing the favourite itself allows a change of case alone, such as "moss" to "Moss", without
  // a number being added.
  name = uniqueName(name, &f);
  if (name == f.name) return name;
  f.name = name;
  dirty_ = true;
  changed();
  // After this f may refer to a different favourite, which is why the local name is returned.
  sort();
  return name;
}

void FavoritesStore::replaceSwimlet(int index, const Swimlet& s) {
  if (index < 0 || index >= count()) return;
  auto copy = cloneSwimlet(s);
  if (!copy) {
    base::logf("Error copying favorite: %s\n", copy.error().message);
    return;
  }
  Favorite& f = list_[static_cast<std::size_t>(index)];
  f.swimlet = std::move(*copy);
  // The new id makes FavoriteThumbs drop the old picture and draw another. The name and saved time
  // stay, so the order does too.
  f.id = newId();
  dirty_ = true;
  changed();
}

bool FavoritesStore::spawn(Pond& pond, const Favorite& f, int x0, int y0, base::Rng& rng) {
  auto added = addGrownCopy(pond, *f.swimlet, f.name, [&](Swimlet& s) {
    // With U() at 0.5 the copy lands at x0 + 320, y0 + 240. The cells have to be positioned again
    // after the move.
    s.x = x0 + 120 + 400 * rng.U();
    s.y = y0 + 90 + 300 * rng.U();
    s.positionCells();
  });
  if (!added) {
    base::logf("Error restoring favorite %s: %s\n", base::quoted(f.name), added.error().message);
    return false;
  }
  // A result without an error can still hold null, which means that nothing was added;
  // spawnInstance() reports this as no room.
  return *added != nullptr;
}

bool FavoritesStore::spawnInstance(Pond& pond, int index, base::Rng& rng) {
  if (index < 0 || index >= count()) return false;
  const Favorite& f = list_[static_cast<std::size_t>(index)];
  // Centres an area of the smallest world size in the pond: a world 600 wider than the minimum
  // gives an x offset of 300.
  const bool added = spawn(pond, f, (pond.worldWidth - kMinWorldWidth) / 2, (pond.worldHeight - kMinWorldHeight) / 2, rng);
  status(added ? "Added " + f.name : std::string("No room for more swimlets"));
  return added;
}

// Tries every favourite even after one fails, and returns how many were added.
int FavoritesStore::seed(Pond& pond, int x0, int y0, base::Rng& rng) {
  int added = 0;
  for (const Favorite& f : list_)
    if (spawn(pond, f, x0, y0, rng)) ++added;
  if (added > 0) base::logf("Added %d favorite swimlets to the new run\n", added);
  return added;
}

bool FavoritesStore::hasBody(const Swimlet& s) const {
  // The keys are built again just when the list has changed since the last build, so repeated
  // calls between edits cost one key and one lookup.
  if (bodiesAt_ != changes_) {
    bodies_.clear();
    for (const Favorite& f : list_) bodies_.insert(bodyKey(*f.swimlet));
    bodiesAt_ = changes_;
    ++bodySetBuilds_;
  }
  return bodies_.count(bodyKey(s)) > 0;
}

}  // namespace game
