// The favourites store: names, order, the file (unreadable files kept aside, the backup, the
// dirty mark), spawning copies, and the body cache.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/random.h"
#include "fakes/log_capture.h"
#include "fakes/temp_dir.h"
#include "game/creatures/breeding.h"
#include "game/records/body_key.h"
#include "game/records/favorites.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

// Each call seeds its own generator, so a body follows from the seed passed in and not from which
// tests ran earlier. Tests that need two different bodies pass two different seeds.
Swimlet randomSwimlet(std::uint64_t seed) {
  base::Rng rng(seed);
  Swimlet s;
  s.createRandomSwimlet(100, 100, 0, rng);
  return s;
}

// A store writing into a fresh folder, with the status line recorded.
struct Store {
  // Declared before the store, so the folder exists when the constructor sets the path, and it is
  // destroyed after the store.
  TempDir dir;
  FavoritesStore store;
  std::vector<std::string> statuses;
  Store() {
    store.setFile(dir / "favorites.json");
    // The callback holds this object's address, so a Store has to stay where it was built; a copy
    // or a move would leave the callback writing to the old one.
    store.events.setStatus = [this](const std::string& t) { statuses.push_back(t); };
  }
  // Names come out in the store's own order, so comparing this list checks the sorting as well as
  // the names.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Favorite& f : store.list()) out.push_back(f.name);
    return out;
  }
};

TEST(FavoriteNames, CleanKeepsAnyScriptAndCutsOnWholeCharacters) {
  struct Case {
    std::string raw, clean;
  };
  // Some literals are split because a hex escape swallows every hex digit after it: "\x07e" would
  // be one character. The limit is 18 characters, not bytes: 17 letters and two é make 19, so one
  // whole é goes. In the "a b" row the cut at 18 leaves a trailing space, which is then trimmed,
  // giving 17.
  const std::vector<Case> cases = {
      {"  Moss \t\n  Bloom ", "Moss Bloom"},
      {"Bell\x07" "e\x7f", "Belle"},                         // control characters dropped
      {"\xe2\x80\xae" "evil" "\xe2\x80\xac", "evil"},          // text direction overrides dropped
      {"Zo\xc3\xab\xff", "Zo\xc3\xab"},                        // a byte that starts no character dropped
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},             // é t é
      {"\xe6\xb0\xb4\xe8\x8d\x89", "\xe6\xb0\xb4\xe8\x8d\x89"},  // 水草
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqr"},    // 18 characters
      {std::string(17, 'a') + "\xc3\xa9\xc3\xa9", std::string(17, 'a') + "\xc3\xa9"},
      {std::string(16, 'a') + "\xf0\x9f\x90\x9f\xf0\x9f\x90\x9f\xf0\x9f\x90\x9f",
       std::string(16, 'a') + "\xf0\x9f\x90\x9f\xf0\x9f\x90\x9f"},  // fish emoji: whole 4-byte characters
      {std::string(17, 'a') + " b", std::string(17, 'a')},   // a cut before a space is trimmed
      {"\t\n", ""},
      {"line\xe2\x80\xa8" "break", "line break"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleanFavoriteName(c.raw), c.clean) << c.raw;
    // Counted in characters: the fish row ends at 18 characters although it takes 16 + 2 * 4 = 24
    // bytes.
    EXPECT_LE(nameChars(cleanFavoriteName(c.raw)), kFavoriteNameChars);
  }
}

TEST(FavoriteNames, NaturalOrder) {
  // Runs of digits compare by value and letters without regard to case. So 2 comes before 10, 007
  // before 8, and "Moss 2" before "moss 10". The last pair is too long for a 64-bit integer, so
  // the comparison can't depend on parsing the digits into one.
  const std::vector<std::pair<std::string, std::string>> less = {
      {"Favorite 2", "Favorite 10"}, {"apple", "Banana"}, {"Moss", "Moss 2"},     {"a9", "a10"},
      {"x007", "x8"},                {"b", "b1"},         {"Moss 2", "moss 10"}, {"9999999999999999999999", "10000000000000000000000"},
  };
  for (const auto& [a, b] : less) {
    EXPECT_TRUE(naturalLess(a, b)) << a << " < " << b;
    // Both directions are checked because sorting needs a strict order: if each name came before
    // the other, the result of a sort would be undefined.
    EXPECT_FALSE(naturalLess(b, a)) << b << " < " << a;
  }
  // Names that differ only in case tie, so neither comes first.
  EXPECT_FALSE(naturalLess("Moss", "moss"));
  EXPECT_FALSE(naturalLess("moss", "Moss"));
  EXPECT_FALSE(naturalLess("same", "same"));
}

TEST(FavoriteNames, DuplicatesGetNumbers) {
  Store s;
  const Swimlet body = randomSwimlet(1);
  s.store.addNamed(body, "moss");
  // The clash is found without regard to case, but the number is added to the spelling that was
  // asked for.
  EXPECT_EQ(s.store.uniqueName("Moss", nullptr), "Moss 2");
  s.store.addNamed(body, "Moss");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"moss", "Moss 2"}));
  // A number already at the end is counted up rather than followed by a second one, so this is not
  // "Moss 2 2".
  EXPECT_EQ(s.store.uniqueName("Moss 2", nullptr), "Moss 3");
  const std::string eighteen = "Abcdefghijklmnopqr";
  s.store.addNamed(body, eighteen);
  EXPECT_EQ(s.store.uniqueName(eighteen, nullptr), "Abcdefghijklmnop 2");  // 16 + " 2"
  // Eight more adds of the same name take the numbers 2 to 9. The next is 10, whose
  // three-character suffix costs the stem one more letter.
  for (int n = 2; n <= 9; ++n) s.store.addNamed(body, eighteen);
  EXPECT_EQ(s.store.uniqueName(eighteen, nullptr), "Abcdefghijklmno 10");  // 15 + " 10"
  // A favourite being renamed does not clash with itself.
  const Favorite* moss = nullptr;
  for (const Favorite& f : s.store.list())
    if (f.name == "moss") moss = &f;
  // A null here would exempt no entry, and the call below would then give "MOSS 3", since "moss"
  // and "Moss 2" are both taken.
  ASSERT_TRUE(moss);
  EXPECT_EQ(s.store.uniqueName("MOSS", moss), "MOSS");
}

TEST(Favorites, AddCopiesUnderTheSwimletsNameAndWritesAtOnce) {
  Store s;
  Swimlet body = randomSwimlet(2);
  // Both names are set to show which one wins: the card name becomes the favourite's name, while
  // the own name stays on the copied swimlet.
  body.cardName = "Card";
  body.ownName = "Own";
  body.age = 50;
  body.children = 3;
  const Favorite* f = s.store.add(body);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "Card");
  // The name now lives in the Favorite entry, so the copy's display names are blank, and its age
  // and child count start again from 0.
  EXPECT_TRUE(f->swimlet->name.empty() && f->swimlet->cardName.empty());
  EXPECT_EQ(f->swimlet->age, 0);
  EXPECT_EQ(f->swimlet->children, 0);
  EXPECT_EQ(f->swimlet->ownName, "Own");
  EXPECT_NE(f->swimlet.get(), &body);
  EXPECT_EQ(s.statuses.back(), "Saved favorite: Card");
  EXPECT_FALSE(s.store.dirty());
  // Read back with no save call in between, which proves that add itself wrote the file.
  auto read = readFavorites(readFile(s.store.file()));
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].name, "Card");

  Swimlet nameless = randomSwimlet(3);
  // The store already holds "Card", so the default number is the first free one and not the entry
  // count plus one. Adding the same body twice is allowed.
  EXPECT_EQ(s.store.add(nameless)->name, "Favorite 1");
  EXPECT_EQ(s.store.add(nameless)->name, "Favorite 2");
}

TEST(Favorites, The51stIsRefused) {
  Store s;
  const Swimlet body = randomSwimlet(4);
  // The same name is passed every time; numbering keeps the entries apart, so the limit on the
  // count is what stops the next add.
  for (int i = 0; i < kMaxFavorites; ++i) ASSERT_TRUE(s.store.addNamed(body, "F"));
  EXPECT_EQ(s.store.addNamed(body, "F"), nullptr);
  EXPECT_EQ(s.store.count(), 50);
  EXPECT_EQ(s.statuses.back(), "Favorites full (50)");
}

// Builds the file text by hand, so it can hold entries that the store would not write itself. The
// entries share one body, and the indices in `withoutSwimlet` get a name but no body. `n` must be
// at least 1, because with 0 the list would begin with a comma.
std::string favoritesFile(int n, const std::vector<int>& withoutSwimlet = {}, const std::string& namePrefix = "Fav ") {
  const std::string body = base::toIndentedJson(toJson(randomSwimlet(5)));
  std::string items;
  for (int i = 0; i < n; ++i) {
    const bool none = std::find(withoutSwimlet.begin(), withoutSwimlet.end(), i) != withoutSwimlet.end();
    items += fmt::format("{}{{\"name\": \"{}{}\", \"saved\": \"2025-01-01T00:00:00Z\"{}}}", i ? ", " : "", namePrefix, i,
                         none ? "" : ", \"swimlet\": " + body);
  }
  // The null at the end is one more entry without a swimlet, which loading has to pass over.
  return "{\"favorites\": [" + items + ", null]}";
}

TEST(Favorites, LoadKeepsTheFirst50WithASwimlet) {
  Store s;
  // Entries 3 and 7 have no body and don't count towards the limit. Indices 0 to 51 less those two
  // make 50, so "Fav 51" is the last one in and "Fav 52" is left out.
  writeFile(s.store.file(), favoritesFile(60, {3, 7}));
  fakes::LogCapture log;
  ASSERT_TRUE(s.store.load().ok());
  EXPECT_EQ(s.store.count(), 50);
  EXPECT_TRUE(log.contains("Loaded 50 favorite rozirozu"));
  const auto names = s.names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Fav 3"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Fav 51"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Fav 52"), 0);
  // Plain text order would put "Fav 10" before "Fav 2", so the check uses the natural comparison.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return naturalLess(a, b);
  }));
}

TEST(Favorites, LoadMendsNamesAndWritesTheFileAgain) {
  Store s;
  Swimlet zorak = randomSwimlet(6);
  zorak.ownName = "Zorak";
  const std::string z = base::toIndentedJson(toJson(zorak));
  const std::string plain = base::toIndentedJson(toJson(randomSwimlet(7)));
  // One entry for each repair: a default name gives way to the swimlet's own name, "BOB" clashes
  // with "Bob" and gets a number, a name that cleans to nothing becomes "Favorite 1", and 26
  // characters are cut to 18.
  const std::string text = "{\"favorites\": [{\"name\": \"Favorite 3\", \"swimlet\": " + z +
                           "}, {\"name\": \"Bob\", \"swimlet\": " + plain + "}, {\"name\": \"BOB\", \"swimlet\": " +
                           plain + "}, {\"name\": \"\\u0007\", \"swimlet\": " + plain +
                           "}, {\"name\": \"A very long favourite name\", \"swimlet\": " + plain + "}]}";
  writeFile(s.store.file(), text);
  ASSERT_TRUE(s.store.load().ok());
  EXPECT_EQ(s.names(), (std::vector<std::string>{"A very long favour", "Bob", "BOB 2", "Favorite 1", "Zorak"}));
  // The load has already written the mended list, so nothing is left for a later save point.
  EXPECT_FALSE(s.store.dirty());
  auto back = readFavorites(readFile(s.store.file()));
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->size(), 5u);
  EXPECT_EQ((*back)[4].name, "Zorak");
  EXPECT_TRUE(fs::exists(s.dir / "favorites.json.bak"));  // the file as it was
}

// The entry renamed to clear a clash is the one without a name of its own: a default-named
// favourite whose swimlet is Zorak never takes "Zorak" from the favourite the player named so,
// wherever the two stand in the file.
TEST(Favorites, LoadNeverRenamesAFavouriteThePlayerNamed) {
  Swimlet zorak = randomSwimlet(6);
  zorak.ownName = "Zorak";
  const std::string z = base::toIndentedJson(toJson(zorak));
  const std::string plain = base::toIndentedJson(toJson(randomSwimlet(7)));
  const auto entry = [](const std::string& name, const std::string& body) {
    return "{\"name\": \"" + name + "\", \"swimlet\": " + body + "}";
  };
  struct Case {
    std::vector<std::string> entries;
    std::vector<std::string> names;  // in the store's order: the name, and its file position
  };
  // In the third case "Moss" @2 clashes with "moss" @1, and "Moss 2" is held by @3, so it becomes
  // "Moss 3". The default-named @0 wants "Zorak", which "zorak" @4 holds, so it becomes "Zorak 2"
  // despite standing first in the file.
  const std::vector<Case> cases = {
      {{entry("Favorite 1", z), entry("Zorak", plain)}, {"Zorak @1", "Zorak 2 @0"}},
      {{entry("Zorak", plain), entry("Favorite 1", z)}, {"Zorak @0", "Zorak 2 @1"}},
      // A case-blind clash of the player's own names numbers the later one, never a third name.
      {{entry("Favorite 4", z), entry("moss", plain), entry("Moss", plain), entry("Moss 2", plain), entry("zorak", z)},
       {"moss @1", "Moss 2 @3", "Moss 3 @2", "zorak @4", "Zorak 2 @0"}},
      // No name at all takes the swimlet's own name at once, as a default name does, rather than
      // a default name that the next load would change again.
      {{entry("", z), entry("Favorite 3", plain)}, {"Favorite 3 @1", "Zorak @0"}},
  };
  for (const Case& c : cases) {
    Store s;
    std::string items;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      // The position is kept in the saved time, which loading leaves as it is.
      std::string e = c.entries[i];
      // Position 1 is just after the opening brace. The inserted text ends in a comma, which is
      // valid because a name field follows in every entry.
      e.insert(1, "\"saved\": \"@" + std::to_string(i) + "\", ");
      items += (i ? ", " : "") + e;
    }
    writeFile(s.store.file(), "{\"favorites\": [" + items + "]}");
    ASSERT_TRUE(s.store.load().ok());
    std::vector<std::string> names;
    for (const Favorite& f : s.store.list()) names.push_back(f.name + " " + f.saved);
    EXPECT_EQ(names, c.names) << items.substr(0, 200);
  }
}

TEST(Favorites, ABadEntryIsSkippedWithALogLineAndTheRestKept) {
  const std::string body = base::toIndentedJson(toJson(randomSwimlet(17)));
  // A name this long makes the entry bad, unlike a moderately long one, which is kept and cut to
  // 18 characters.
  const std::string longName = std::string(1001, 'n');
  Store s;
  writeFile(s.store.file(), "{\"favorites\": [{\"name\": \"Kept\", \"swimlet\": " + body + "}, {\"name\": \"" +
                                longName + "\", \"swimlet\": " + body + "}, {\"name\": \"Odd\", \"swimlet\": {\"x\": \"y\"}}, " +
                                "{\"name\": \"Also kept\", \"swimlet\": " + body + "}]}");
  fakes::LogCapture log;
  ASSERT_TRUE(s.store.load().ok());
  EXPECT_EQ(s.names(), (std::vector<std::string>{"Also kept", "Kept"}));
  const std::string prefix = "Favorites: " + s.store.file().string() + ": skipped ";
  // The index is the entry's place in the file counted from 0, not its place among those kept.
  EXPECT_TRUE(log.contains(prefix + "favorites[1]: \"name\" is too long")) << log.all();
  EXPECT_TRUE(log.contains(prefix + "favorites[2]: ")) << log.all();
  // One good entry is enough for the file to count as readable, so it isn't set aside.
  EXPECT_FALSE(fs::exists(s.dir / "favorites.json.corrupt"));
  // The next save writes the two kept.
  s.store.addNamed(randomSwimlet(18), "New");
  auto back = readFavorites(readFile(s.store.file()));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->size(), 3u);

  // Nothing good in it: kept aside whole.
  Store bad;
  const std::string text = "{\"favorites\": [{\"name\": 5, \"swimlet\": " + body + "}, null]}";
  writeFile(bad.store.file(), text);
  // With no usable entry the load fails, and the original text is kept for recovery.
  EXPECT_FALSE(bad.store.load().ok());
  EXPECT_EQ(readFile(bad.dir / "favorites.json.corrupt"), text);
}

TEST(Favorites, AFileThatNeedsNothingIsNotRewritten) {
  Store s;
  s.store.addNamed(randomSwimlet(8), "Only");
  FavoritesStore again;
  again.setFile(s.store.file());
  ASSERT_TRUE(again.load().ok());
  EXPECT_EQ(again.count(), 1);
  // A rewrite would have saved the previous file as the backup. The single add had no earlier file
  // to back up, so a backup here could only come from the load.
  EXPECT_FALSE(fs::exists(s.dir / "favorites.json.bak"));
}

TEST(Favorites, AnUnreadableFileIsKeptAsideAndTheBackupIsUsed) {
  Store s;
  const Swimlet body = randomSwimlet(9);
  s.store.addNamed(body, "Older");
  s.store.addNamed(body, "Newer");  // favorites.json.bak now holds "Older" alone
  // Damages the main file behind the store's back and leaves the backup with "Older" as the one
  // good list.
  writeFile(s.store.file(), "{\"favorites\": [ broken");
  fakes::LogCapture log;
  FavoritesStore loaded;
  loaded.setFile(s.store.file());
  ASSERT_TRUE(loaded.load().ok());
  ASSERT_EQ(loaded.count(), 1);
  EXPECT_EQ(loaded.list()[0].name, "Older");
  EXPECT_EQ(readFile(s.dir / "favorites.json.corrupt"), "{\"favorites\": [ broken");
  EXPECT_TRUE(log.contains("kept it as " + (s.dir / "favorites.json.corrupt").string())) << log.all();
  EXPECT_TRUE(log.contains("using the backup"));
  // The list from the backup is the file again.
  auto back = readFavorites(readFile(s.store.file()));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->size(), 1u);

  // A second bad file never replaces the first one kept.
  writeFile(s.store.file(), "[]");
  FavoritesStore third;
  third.setFile(s.store.file());
  // The load still succeeds because the backup remains readable. The new bad file gets a numbered
  // name beside the first.
  EXPECT_TRUE(third.load().ok());
  EXPECT_EQ(readFile(s.dir / "favorites.json.corrupt"), "{\"favorites\": [ broken");
  EXPECT_EQ(readFile(s.dir / "favorites.json.corrupt.1"), "[]");
}

TEST(Favorites, AnUnreadableFileWithoutBackupLeavesAnEmptyStoreAndIsNotOverwritten) {
  Store s;
  // The text after the closing brace spoils the whole file, although both entries in it are good.
  const std::string bad = favoritesFile(2) + "trailing";
  writeFile(s.store.file(), bad);
  const base::Status st = s.store.load();
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(s.store.count(), 0);
  // This add writes a new favorites file, so the old text survives only if the load had already
  // moved or copied it aside.
  s.store.addNamed(randomSwimlet(10), "New");
  EXPECT_EQ(readFile(s.dir / "favorites.json.corrupt"), bad);
}

TEST(Favorites, AFailedWriteIsTriedAgainAtTheNextSavePoint) {
  TempDir dir;
  // A plain file stands where the store needs a folder, so the write fails on any platform without
  // changing permissions.
  writeFile(dir / "blocked", "a file where the folder should be");
  FavoritesStore store;
  store.setFile(dir / "blocked" / "favorites.json");
  std::vector<std::string> statuses;
  store.events.setStatus = [&](const std::string& t) { statuses.push_back(t); };
  fakes::LogCapture log;
  // The add succeeds in memory even though the write fails; the dirty mark is what carries the
  // entry to the next attempt.
  ASSERT_TRUE(store.addNamed(randomSwimlet(11), "Kept"));
  EXPECT_EQ(statuses.back(), "Saving favorites failed!");
  EXPECT_TRUE(log.contains("Error saving favorites: "));
  EXPECT_TRUE(store.dirty());
  // Nothing creates the folder after this, so the retry has to make it before writing.
  fs::remove(dir / "blocked");
  store.saveIfDirty();
  EXPECT_FALSE(store.dirty());
  auto read = readFavorites(readFile(dir / "blocked" / "favorites.json"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->size(), 1u);

  // A rename is written at the next save point.
  store.rename(0, "Renamed");
  EXPECT_TRUE(store.dirty());
  store.saveIfDirty();
  EXPECT_FALSE(store.dirty());
  EXPECT_NE(readFile(dir / "blocked" / "favorites.json").find("Renamed"), std::string::npos);
}

TEST(Favorites, RemoveAndRenameMarkTheStoreAndKeepTheOrder) {
  Store s;
  const Swimlet body = randomSwimlet(12);
  for (const char* n : {"b", "c", "d"}) s.store.addNamed(body, n);
  std::vector<int> order;
  s.store.events.reordered = [&](const std::vector<int>& o) { order = o; };
  EXPECT_EQ(s.store.rename(2, "a"), "a");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"a", "b", "c"}));
  // Each position holds the entry's old index: the new first entry was at 2, followed by the old 0
  // and 1. Reading it the other way round would give {1, 2, 0}.
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(s.store.dirty());
  EXPECT_EQ(s.store.rename(0, " \t"), "a");  // nothing left: the name stays
  // Clears the mark left by the rename, so the check at the end shows that the removal sets it
  // again.
  s.store.saveIfDirty();
  s.store.remove(1);
  EXPECT_EQ(s.names(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(s.store.dirty());
}

TEST(Favorites, SpawnAddsAFullGrownFounderAndReusesADeadSlotFirst) {
  Store s;
  Swimlet body = randomSwimlet(13);
  // Half-grown cells and a late generation make the resets visible: the spawned swimlet must have
  // full-size cells and generation 1.
  for (Cell& c : body.cells()) c.size = 0.5 * c.maxSize;
  body.lineage = 44;
  body.generation = 9;
  const Favorite* f = s.store.addNamed(body, "Grown");
  Pond pond;
  setPondSize(pond, 1280, 800);
  base::Rng rng(1);
  for (int i = 0; i < 3; ++i) addSwimletAt(pond, 10, 10);
  // A dead slot in the middle shows that it is reused before the pond grows, so the count stays at
  // 3.
  pond.rozirozu[1]->isAlive = false;
  ASSERT_TRUE(s.store.spawn(pond, *f, 320, 160, rng));
  const SwimletPtr& got = pond.rozirozu[1];
  EXPECT_EQ(pond.numRozirozu, 3);
  EXPECT_TRUE(got->isAlive);
  EXPECT_EQ(got->cardName, "Grown");
  EXPECT_TRUE(got->name.empty());
  EXPECT_EQ(got->generation, 1);
  for (const Cell& c : got->cells()) EXPECT_EQ(c.size, c.maxSize);
  // The accepted box is 400 by 300 around (640, 400), the middle of the 1280 by 800 pond.
  EXPECT_TRUE(got->x >= 440 && got->x < 840 && got->y >= 250 && got->y < 550) << got->x << "," << got->y;

  // Fills the remaining slots with living swimlets, so a spawn has neither a dead slot nor an
  // unused one to take.
  for (int i = 3; i < kSwimletSlots; ++i) addSwimletAt(pond, 10, 10);
  EXPECT_FALSE(s.store.spawnInstance(pond, 0, rng));
  EXPECT_EQ(s.statuses.back(), "No room for more swimlets");
  pond.rozirozu[7]->isAlive = false;
  EXPECT_TRUE(s.store.spawnInstance(pond, 0, rng));
  EXPECT_EQ(s.statuses.back(), "Added Grown");
}

TEST(Favorites, TheBodySetIsMadeOncePerChange) {
  Store s;
  const Swimlet a = randomSwimlet(14), b = randomSwimlet(15);
  s.store.addNamed(a, "A");
  s.store.addNamed(a, "A again");  // two favourites of one body
  const std::uint64_t at = s.store.changes();
  EXPECT_TRUE(s.store.hasBody(a));
  EXPECT_FALSE(s.store.hasBody(b));
  // Position and name are not part of a body, so this copy must still match.
  Swimlet moved = a;
  moved.x += 300;
  moved.name = "Other";
  for (int frame = 0; frame < 100; ++frame) EXPECT_TRUE(s.store.hasBody(moved));
  EXPECT_EQ(s.store.changes(), at);
  // The two adds came before the first query, so the set is built when first asked for after a
  // change and not on each add.
  EXPECT_EQ(s.store.bodySetBuilds(), 1);  // not once per call, though two favourites share a body
  s.store.addNamed(b, "B");
  EXPECT_NE(s.store.changes(), at);
  EXPECT_TRUE(s.store.hasBody(b));
  EXPECT_EQ(s.store.bodySetBuilds(), 2);
  s.store.remove(s.store.count() - 1);
  EXPECT_FALSE(s.store.hasBody(b));  // "B" sorts last
}

TEST(BodyKey, NamesSlotTypeSizeAndColour) {
  Swimlet s;
  Cell c;
  c.cellType = kEye;
  // The rounding to two decimals shows in the key as 12.35, while 5 is padded to 5.00.
  c.maxSize = 12.345;
  c.cellColor = {0x0a, 0xff, 0x10, 255};
  s.putCell(130, c);
  c.cellType = kLeg;
  c.maxSize = 5;
  // Put in after slot 130 but listed first, since the key runs in slot order and not in the order
  // of insertion. The colour carries over from the first cell, and its alpha is left out of the
  // key.
  s.putCell(7, c);
  EXPECT_EQ(bodyKey(s), "7:2:5.00:0aff10;130:1:12.35:0aff10;");
}

TEST(Favorites, ReadRefusesABadFileWhole) {
  const std::string body = base::toIndentedJson(toJson(randomSwimlet(16)));
  // Each text is paired with a fragment of the error, so the rest of the message can be reworded
  // freely.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", "expected an object"},
      {"{\"favorites\": {}}", "expected a list"},
      {"{\"favorites\": [{\"name\": 5, \"swimlet\": " + body + "}]}", "favorites[0]"},
      {"{\"favorites\": [{\"name\": \"a\", \"swimlet\": {\"x\": \"y\"}}]}", "favorites[0]"},
      {"{\"favorites\": [{\"name\": \"" + std::string(2000, 'n') + "\", \"swimlet\": " + body + "}]}", "too long"},
  };
  for (const auto& [text, error] : cases) {
    auto r = readFavorites(text);
    ASSERT_FALSE(r.ok()) << text.substr(0, 60);
    EXPECT_NE(r.error().message.find(error), std::string::npos) << r.error().message;
  }
  // A missing list reads as an empty one, whereas a "favorites" of the wrong type is an error.
  auto none = readFavorites("{}");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

}  // namespace
