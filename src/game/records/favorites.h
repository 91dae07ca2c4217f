#pragma once
// The favourites store: up to 50 kept copies of swimlets, each under a short unique name, in
// natural name order, stored in "favorites.json" and added to every new world.
//
// The store owns the list and its file. It tells the status line and the favourites list (which
// keeps a selected and an edited row) what happened through FavoritesEvents; an empty hook does
// nothing. Every change of the list moves changes(), so caches of it (thumbnails, the bodies the
// leaderboard marks as favourites) are rebuilt only when it has moved. Nothing here draws: the
// thumbnails are favorite_thumb.h's.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/json.h"
#include "base/random.h"
#include "base/result.h"
#include "game/creatures/swimlet.h"
#include "game/world/pond.h"

namespace game {

inline constexpr int kMaxFavorites = 50;
inline constexpr int kFavoriteNameChars = 18;   // characters, not bytes
inline constexpr std::size_t kMaxFavoriteNameBytes = 1000;  // a longer name in the file is refused

struct Favorite {
  std::string name;     // at most 18 characters, unique among favourites ignoring case
  std::string saved;    // when it was added, local time in RFC 3339 form
  SwimletPtr swimlet;   // the stored copy; never null in the store
  std::uint64_t id = 0; // names this favourite and its swimlet for caches; a replaced swimlet gets a new id
};

// A name as the favourites keep it: any script; control characters (and the invisible ones that
// turn text around) dropped; white space runs made one space and trimmed; at most 18 characters,
// cut on a whole character.
std::string cleanFavoriteName(std::string_view raw);
// Whether a favourite's name keeps this character (what cleanFavoriteName keeps): any script,
// no control characters nor the invisible ones that turn text around. The filter of every field
// where such a name is typed.
bool favoriteNameChar(char32_t c);
// Characters (code points) of a UTF-8 text.
int nameChars(std::string_view s);
// "Favorite " followed only by digits.
bool isDefaultFavoriteName(std::string_view s);
// The name order: case ignored, runs of digits compared as numbers.
bool naturalLess(std::string_view a, std::string_view b);

// The file's form.
base::OrderedJson toJson(const Favorite& f);
base::OrderedJson favoritesToJson(const std::vector<Favorite>& list);
// Reads a favourites file, each entry on its own, in file order: null entries and entries
// without a swimlet are passed over; a bad entry (a wrong type, a name over 1,000 bytes, a bad
// swimlet) is skipped and named in `skipped` ("favorites[3]: ..."); at most the first 50 good
// ones are kept. The file is refused only when nothing in it can be read: not a JSON object, a
// "favorites" that is not a list, or bad entries and no good one (the error names the first).
// Names are as the file gives them (see normalizeFavorites).
base::Result<std::vector<Favorite>> readFavorites(std::string_view text, std::vector<std::string>* skipped = nullptr);
// Names made as the store keeps them: cleaned; empty ones get the first free default name; a
// default name whose swimlet has an own name takes that; a name that another favourite holds
// (ignoring case) gets a number. A clash is cleared on the favourite without a name of its own:
// names the player gave are kept first (earlier ones first), then default names, then the own
// names default-named favourites take, then new default names. Gives whether any name changed.
bool normalizeFavorites(std::vector<Favorite>& list);

struct FavoritesEvents {
  // The one-line status message.
  std::function<void(const std::string& text)> setStatus;
  // The list was sorted into a new order: order[new position] = old position. The favourites
  // list moves its selected and edited rows (and scrolls to the selected one) with it.
  std::function<void(const std::vector<int>& order)> reordered;
};

class FavoritesStore {
 public:
  // The file the store reads and writes ("favorites.json" in the data directory).
  void setFile(std::filesystem::path file) { file_ = std::move(file); }
  const std::filesystem::path& file() const { return file_; }

  // --- the file ---
  // Reads the file (none yet: an empty store). A bad entry is skipped with a log line naming
  // its place, the rest kept. A file in which nothing can be read is moved aside
  // ("favorites.json.corrupt", numbered, never replacing one) with a log line, and the backup
  // is tried; the store stays empty when that fails too, and the error is given. Names are
  // normalised and the list sorted; when that changed anything, the file is written again.
  base::Status load();
  // Writes the list. The dirty mark is cleared only when the write succeeds.
  base::Status save();
  // Writes the list when it differs from the file (logs and shows a failure).
  void saveIfDirty();
  bool dirty() const { return dirty_; }

  // --- the list ---
  const std::vector<Favorite>& list() const { return list_; }
  int count() const { return static_cast<int>(list_.size()); }
  // Moves whenever the list, a name or a swimlet changes.
  std::uint64_t changes() const { return changes_; }

  // The favourite key: addNamed under the swimlet's name, card name or own name.
  const Favorite* add(const Swimlet& s);
  // Adds a copy (name, card name, age and children cleared) under the cleaned, unique name (the
  // first free default name when it cleans to nothing), sorts, and writes the file at once.
  // Null when 50 are kept already ("Favorites full (50)") or the copy fails.
  const Favorite* addNamed(const Swimlet& s, std::string_view name);
  // A free name for `name`; `self` (may be null) does not count as a clash.
  std::string uniqueName(std::string_view name, const Favorite* self) const;
  std::string nextDefaultName() const;
  // Sorts in natural name order (stable); gives whether the order changed.
  bool sort();
  // Removes a favourite (written at the next save point).
  void remove(int index);
  // Renames one (cleaned and made unique; an empty name keeps the old one), marks the store
  // dirty when the name changed, sorts. Gives the name it now has.
  std::string rename(int index, std::string_view name);
  // Puts another swimlet into a favourite (the designer's update): a new id, dirty.
  void replaceSwimlet(int index, const Swimlet& s);

  // --- the pond ---
  // A full-grown copy of the favourite in a free slot, founding a new family, at a random point
  // of the 400 x 300 box whose corner is (x0 + 120, y0 + 90). False when the pond is full or the
  // copy fails.
  bool spawn(Pond& pond, const Favorite& f, int x0, int y0, base::Rng& rng = base::sharedRng());
  // The list's spawn button: a copy of favourite `index` in the middle of the world, with the
  // status "Added <name>" or "No room for more swimlets".
  bool spawnInstance(Pond& pond, int index, base::Rng& rng = base::sharedRng());
  // One copy of every favourite into a new world (logs "Added %d favorite swimlets to the new
  // run"). Gives how many were added.
  int seed(Pond& pond, int x0, int y0, base::Rng& rng = base::sharedRng());

  // Whether some favourite has the same body design (body key) as s. The set of keys is made
  // again only when changes() has moved.
  bool hasBody(const Swimlet& s) const;
  // How often that set has been made (for tests and the health of the cache).
  int bodySetBuilds() const { return bodySetBuilds_; }

  FavoritesEvents events;

 private:
  void status(const std::string& text) const;
  void changed() { ++changes_; }
  std::uint64_t newId() { return ++lastId_; }

  std::filesystem::path file_;
  std::vector<Favorite> list_;
  bool dirty_ = false;
  std::uint64_t changes_ = 0;
  std::uint64_t lastId_ = 0;
  mutable std::unordered_set<std::string> bodies_;
  mutable std::uint64_t bodiesAt_ = ~std::uint64_t{0};
  mutable int bodySetBuilds_ = 0;
};

}  // namespace game
