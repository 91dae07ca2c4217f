// The data folder, the one-time move from the older folder, and safe replacement of JSON files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/log.h"
#include "game/files/data_dir.h"
#include "fakes/temp_dir.h"

namespace fs = std::filesystem;

TEST(DataDir, FollowsXdgConfigHomeAndFallsBackToHome) {
  TempDir t;
  ScopedHome home(t.path());
  EXPECT_EQ(*game::dataDir(), t.path() / ".config" / "Rozirozu");
  // Used as given, a relative value would make the data folder depend on the directory the game
  // was started from.
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // a relative value is not trusted
  EXPECT_EQ(*game::dataDir(), t.path() / ".config" / "Rozirozu");
  EXPECT_EQ(*game::dataPath("save.json"), t.path() / ".config" / "Rozirozu" / "save.json");
}

// Writes versions 1, 2 and 3 in turn: the backup trails the file by one version, and the first
// write has nothing to back up.
TEST(WriteJsonFile, KeepsPreviousVersionAsBackupAndNeverLeavesTheFileMissing) {
  TempDir t;
  const fs::path p = t / "board.json";
  ASSERT_TRUE(game::writeJSONFile(p, base::OrderedJson{{"v", 1}}).ok());
  EXPECT_FALSE(fs::exists(t / "board.json.bak"));
  // The text is compared byte for byte, so a change of indent or a lost final newline fails here
  // too.
  EXPECT_EQ(readFile(p), "{\n  \"v\": 1\n}\n");
  ASSERT_TRUE(game::writeJSONFile(p, base::OrderedJson{{"v", 2}}).ok());
  EXPECT_EQ(readFile(t / "board.json.bak"), "{\n  \"v\": 1\n}\n");
  EXPECT_EQ(readFile(p), "{\n  \"v\": 2\n}\n");
  ASSERT_TRUE(game::writeJSONFile(p, base::OrderedJson{{"v", 3}}).ok());
  // Only one older version is kept: writing 3 puts 2 in the backup, and 1 is gone.
  EXPECT_EQ(readFile(t / "board.json.bak"), "{\n  \"v\": 2\n}\n");
  EXPECT_FALSE(fs::exists(t / "board.json.tmp"));
}

TEST(WriteJsonFile, FailureLeavesTheCurrentFileAlone) {
  TempDir t;
  const fs::path p = t / "fav.json";
  ASSERT_TRUE(game::writeJSONFile(p, base::OrderedJson{{"keep", true}}).ok());
  // The current version cannot be kept as the backup when a folder holds the backup's name.
  fs::create_directories(t / "fav.json.bak" / "in-the-way");
  // The folder in the way is not empty, so a plain remove could not clear it either. The write
  // must report failure rather than replace the file with no backup kept.
  EXPECT_FALSE(game::writeJSONFile(p, base::OrderedJson{{"keep", false}}).ok());
  EXPECT_EQ(readFile(p), "{\n  \"keep\": true\n}\n");
  // Goes by the ending, since a temporary file's name can carry a process id and a number before
  // it.
  for (const auto& e : fs::directory_iterator(t.path()))
    EXPECT_FALSE(e.path().string().ends_with(".tmp")) << e.path();
}

TEST(MigrateOldData, CopiesOnceSkipsSpritesLinksAndTemporaryFilesAndKeepsNewerFiles) {
  TempDir t;
  const fs::path oldDir = t / "old", newDir = t / "new";
  writeFile(oldDir / "save.json", "old save");
  writeFile(oldDir / "leaderboard.json", "old board");
  writeFile(oldDir / "sprites" / "a.png", "art");
  // Only the top-level sprites folder is skipped; one of the same name deeper down is copied.
  writeFile(oldDir / "chatter" / "sprites" / "b.txt", "deep");
  writeFile(oldDir / "x.json.tmp", "partial");
  writeFile(oldDir / "youtube-token.json", "token");
  // Readable by others on purpose: the copy must come out as 0600, so it cannot simply inherit
  // this mode.
  chmod((oldDir / "youtube-token.json").c_str(), 0644);
  writeFile(t / "secret.txt", "outside");
  // Following this link would bring text from outside the old folder into the new one.
  fs::create_symlink(t / "secret.txt", oldDir / "link.txt");
  writeFile(newDir / "leaderboard.json", "newer board");

  game::migrateOldData(oldDir, newDir);

  EXPECT_EQ(readFile(newDir / "save.json"), "old save");
  EXPECT_EQ(readFile(newDir / "leaderboard.json"), "newer board");
  EXPECT_FALSE(fs::exists(newDir / "sprites"));
  EXPECT_EQ(readFile(newDir / "chatter" / "sprites" / "b.txt"), "deep");
  EXPECT_FALSE(fs::exists(newDir / "x.json.tmp"));
  // symlink_status looks at the link itself, so even a copied link with no target would be caught.
  EXPECT_FALSE(fs::exists(fs::symlink_status(newDir / "link.txt")));
  EXPECT_EQ(fs::status(newDir / "youtube-token.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readFile(newDir / ".copied-from-dot-swimlets"),
            "Copied from " + oldDir.string() + "; that folder was left as it was.\n");

  // Once marked, the old folder is never read again.
  writeFile(oldDir / "favorites.json", "late");
  // favorites.json is absent from the new folder, so only the marker can keep it from being copied
  // now.
  game::migrateOldData(oldDir, newDir);
  EXPECT_FALSE(fs::exists(newDir / "favorites.json"));
  EXPECT_EQ(readFile(oldDir / "save.json"), "old save");
}

// A marker written here would make later calls ignore an old folder that turned up afterwards.
TEST(MigrateOldData, NoOldFolderWritesNoMarker) {
  TempDir t;
  game::migrateOldData(t / "missing", t / "new");
  EXPECT_FALSE(fs::exists(t / "new" / ".copied-from-dot-swimlets"));
}
