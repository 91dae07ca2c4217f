// Every file the game reads, tried with what is no file to read: a FIFO no one writes (opening
// it for a plain read waits for good), a folder, a link to the endless /dev/zero, and a file
// larger than the reader takes. Each reader gives what it gives for a missing file, at once,
// and names the refused file in the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <functional>

#include "base/clock.h"
#include "base/file_read.h"
#include "chat/credential_store.h"
#include "fakes/log_capture.h"
#include "fakes/temp_dir.h"
#include "game/broadcast/stream_text.h"
#include "game/files/data_dir.h"
#include "game/narration/chatter_lines.h"
#include "game/records/favorites.h"
#include "game/records/leaderboard.h"
#include "game/shell/game.h"
#include "game/ui/settings.h"
#include "platform/touch_feed.h"

namespace {

namespace fs = std::filesystem;

enum class Odd { Fifo, Folder, EndlessLink, Oversized };

const char* name(Odd o) {
  switch (o) {
    case Odd::Fifo: return "a FIFO";
    case Odd::Folder: return "a folder";
    case Odd::EndlessLink: return "a link to /dev/zero";
    case Odd::Oversized: return "an oversized file";
  }
  return "";
}

// Puts the odd thing at p; an oversized file is sparse, so that it costs no disk.
void make(Odd o, const fs::path& p, std::uintmax_t limit) {
  fs::create_directories(p.parent_path());
  switch (o) {
    case Odd::Fifo: ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); break;
    case Odd::Folder: fs::create_directory(p); break;
    case Odd::EndlessLink: fs::create_symlink("/dev/zero", p); break;
    case Odd::Oversized:
      writeFile(p, "");
      fs::resize_file(p, limit + 1);
      break;
  }
}

fs::path data() { return *game::dataDir(); }

struct Reader {
  const char* what;
  std::vector<fs::path> files;  // where the reader looks, in the data folder
  std::uintmax_t limit;         // the largest file it takes; 0: any size (it streams)
  bool logs;                    // whether a refused file is named in the log
  // Runs the reader and tells what it gave.
  std::function<std::string()> read;
};

std::string settingsText(const game::Settings& s) {
  return fmt::format("text size {}, seen {}", s.textSize.value_or(-1), s.seenHowTo ? int(*s.seenHowTo) : -1);
}

const std::vector<Reader>& readers() {
  static const std::vector<Reader> all = {
      {"settings", {"settings.json"}, 64 * 1024, true,
       [] { return settingsText(game::loadSettingsFrom(data() / "settings.json")); }},
      {"leaderboard", {"leaderboard.json"}, base::kMaxDataFileBytes, true,
       [] {
         game::Leaderboard b;
         b.setFile(data() / "leaderboard.json");
         b.load();
         return base::toIndentedJson(game::toJson(b.record()));
       }},
      {"favourites", {"favorites.json"}, base::kMaxDataFileBytes, true,
       [] {
         game::FavoritesStore f;
         f.setFile(data() / "favorites.json");
         (void)f.load();
         return std::to_string(f.count());
       }},
      {"saved world", {"save.json"}, base::kMaxDataFileBytes, false,
       [] {
         base::FakeClock clock;
         auto g = game::Game::create(clock);
         if (!g) return std::string("no game");
         const base::Status st = (*g)->loadGame();
         return std::string(st.ok() ? "loaded" : "not loaded");
       }},
      // The start reads these three (and moves the old folder's files over).
      {"the start", {"settings.json", "leaderboard.json", "favorites.json"}, base::kMaxDataFileBytes, true,
       [] {
         base::FakeClock clock;
         auto g = game::Game::create(clock);
         if (!g) return std::string("no game");
         return fmt::format("text size {}, {} favourites, {} families", (*g)->textSize, (*g)->favorites.count(),
                            (*g)->leaderboard.record().families.size());
       }},
      {"chatter lines", {"chatter/chatter.en.txt"}, game::kMaxChatterFileBytes, true,
       [] {
         std::size_t n = 0;
         for (const auto& [trigger, voices] : game::loadChatterFrom(data() / "chatter" / "chatter.en.txt"))
           for (const auto& [voice, lines] : voices) n += lines.size();
         return std::to_string(n);
       }},
      {"stream text", {"stream.txt"}, 256 * 1024, true,
       [] {
         const game::StreamText t = game::loadStreamText();
         return game::streamTextFile(t);
       }},
      {"older token file", {"youtube-token.json"}, chat::kMaxSavedTokenBytes, true,
       [] { return chat::readSavedToken((data() / "youtube-token.json").string()); }},
      {"touch feed", {"touches.txt"}, 1 << 20, false,
       [] {
         platform::TouchFeedFile feed(data() / "touches.txt");
         std::string out;
         for (int i = 0; i < 3; ++i)
           for (const std::string& line : feed.readNewLines()) out += line + "\n";
         return out;
       }},
      // The old folder's files: what is no regular file is not copied.
      {"old folder", {"../../.rozirozu/settings.json"}, 0, false,
       [] {
         game::migrateOldData();
         return fmt::format("copied {}, marker {}", fs::exists(fs::symlink_status(data() / "settings.json")),
                            fs::exists(data() / ".copied-from-dot-swimlets"));
       }},
  };
  return all;
}

TEST(OddFiles, EveryReaderRefusesThemAtOnceAndGoesOnAsWithoutTheFile) {
  for (const Reader& r : readers()) {
    std::string fallback;
    {
      TempDir home;
      ScopedHome scoped(home.path());
      fs::create_directories(home / ".rozirozu");
      fakes::LogCapture log;
      fallback = r.read();
    }
    for (const Odd odd : {Odd::Fifo, Odd::Folder, Odd::EndlessLink, Odd::Oversized}) {
      if (odd == Odd::Oversized && r.limit == 0) continue;
      SCOPED_TRACE(std::string(r.what) + ", " + name(odd));
      TempDir home;
      ScopedHome scoped(home.path());
      fs::create_directories(home / ".rozirozu");
      for (const fs::path& f : r.files) make(odd, (data() / f).lexically_normal(), r.limit);
      fakes::LogCapture log;
      // A reader that waits on the FIFO, or reads /dev/zero to the end, never comes back.
      EXPECT_EQ(r.read(), fallback);
      if (!r.logs) continue;
      const std::string refusal = odd == Odd::Oversized ? " is too large" : " is not a regular file";
      for (const fs::path& f : r.files)
        EXPECT_TRUE(log.contains(f.filename().string() + refusal)) << f << "\n" << log.all();
    }
  }
}

}  // namespace
