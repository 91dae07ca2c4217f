// Reading data files with a size limit, keeping unreadable files aside, and replacing files so
// that neither a killed writer nor two running copies can leave a torn file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/file_read.h"
#include "base/json.h"
#include "base/random.h"
#include "fakes/temp_dir.h"
#include "game/files/data_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().ends_with(".tmp")) out.push_back(e.path().filename().string());
  return out;
}

TEST(ReadDataFile, GivesTheTextNothingForAMissingFileAndRefusesTheRest) {
  TempDir t;
  writeFile(t / "a.json", "{\"v\": 1}");
  auto a = base::readDataFile(t / "a.json");
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(a->has_value());
  EXPECT_EQ(**a, "{\"v\": 1}");

  auto missing = base::readDataFile(t / "missing.json");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());

  auto big = base::readDataFile(t / "a.json", 5);
  ASSERT_FALSE(big.ok());
  EXPECT_NE(big.error().message.find("too large"), std::string::npos) << big.error().message;
  EXPECT_TRUE(base::readDataFile(t / "a.json", 8).ok());  // exactly at the limit

  fs::create_directory(t / "dir.json");
  EXPECT_FALSE(base::readDataFile(t / "dir.json").ok());
  // A FIFO is refused at once, never waited on.
  ASSERT_EQ(mkfifo((t / "fifo.json").c_str(), 0600), 0);
  auto fifo = base::readDataFile(t / "fifo.json");
  ASSERT_FALSE(fifo.ok());
  EXPECT_NE(fifo.error().message.find("not a regular file"), std::string::npos);
}

TEST(MoveAside, NumbersTheCopiesAndNeverReplacesOne) {
  TempDir t;
  for (int i = 0; i < 3; ++i) {
    writeFile(t / "leaderboard.json", "bad " + std::to_string(i));
    auto moved = game::moveAside(t / "leaderboard.json");
    ASSERT_TRUE(moved.ok()) << moved.error().message;
    EXPECT_EQ(*moved, i == 0 ? t / "leaderboard.json.corrupt" : t / ("leaderboard.json.corrupt." + std::to_string(i)));
    EXPECT_FALSE(fs::exists(t / "leaderboard.json"));
  }
  EXPECT_EQ(readFile(t / "leaderboard.json.corrupt"), "bad 0");
  EXPECT_EQ(readFile(t / "leaderboard.json.corrupt.1"), "bad 1");
  EXPECT_EQ(readFile(t / "leaderboard.json.corrupt.2"), "bad 2");
  EXPECT_FALSE(game::moveAside(t / "nothing.json").ok());
}

TEST(WriteJsonFile, TemporaryFilesAreTheWritersOwnAndStaleOnesGo) {
  TempDir t;
  const fs::path p = t / "save.json";
  // Left by a writer that was killed: its process is gone (a child reaped here).
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string staleName = "save.json." + std::to_string(gone) + "-3.tmp";
  const std::string staleBak = "save.json.bak." + std::to_string(gone) + "-4.tmp";
  // Of a writer still running (process 1 always runs), and of another file.
  const std::string liveName = "save.json.1-9.tmp";
  const std::string otherName = "favorites.json." + std::to_string(gone) + "-1.tmp";
  for (const auto& n : {staleName, staleBak, liveName, otherName}) writeFile(t / n, "partial");

  ASSERT_TRUE(game::writeJSONFile(p, base::OrderedJson{{"v", 1}}).ok());
  EXPECT_FALSE(fs::exists(t / staleName));
  EXPECT_FALSE(fs::exists(t / staleBak));
  EXPECT_TRUE(fs::exists(t / liveName));
  EXPECT_TRUE(fs::exists(t / otherName));
  EXPECT_EQ(readFile(p), "{\n  \"v\": 1\n}\n");
}

// A save of a full pond (about 3 MB), as the game writes it, and a second version of it.
struct FullSave {
  base::Json a, b;
  std::string textA, textB;
  FullSave() {
    auto parsed = base::parseJson(readFile(fs::path(ROZIROZU_SOURCE_DIR) / "bench/fixtures/full_pond.save.json"));
    if (!parsed) return;
    a = *parsed;
    b = a;
    b["timestamp"] = "another version";
    textA = base::toIndentedJson(a);
    textB = base::toIndentedJson(b);
  }
};

// What a reader finds at the path: one complete version or the other, never anything else.
void expectWhole(const fs::path& p, const FullSave& s, const std::string& when) {
  const std::string now = readFile(p);
  ASSERT_TRUE(now == s.textA || now == s.textB) << when << ": " << now.size() << " bytes";
  ASSERT_TRUE(base::parseJson(now).ok()) << when;
}

TEST(WriteJsonFile, AWriterKilledAtAnyMomentLeavesAWholeFile) {
  const FullSave save;
  ASSERT_GT(save.textA.size(), 1000000u) << "the full-pond save fixture";
  TempDir t;
  const fs::path p = t / "save.json";
  ASSERT_TRUE(game::writeJSONFile(p, save.a).ok());
  base::Rng rng(20240611);
  for (int round = 0; round < 50; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) (void)game::writeJSONFile(p, i % 2 ? save.a : save.b);
    }
    // Somewhere in the first few writes: before, inside and between them.
    std::this_thread::sleep_for(std::chrono::microseconds(rng.random(60000)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
    expectWhole(p, save, "round " + std::to_string(round));
    if (fs::exists(t / "save.json.bak")) expectWhole(t / "save.json.bak", save, "backup, round " + std::to_string(round));
  }
  // The next write clears what the killed writers left.
  ASSERT_TRUE(game::writeJSONFile(p, save.a).ok());
  EXPECT_EQ(temporaries(t.path()), std::vector<std::string>{});
}

TEST(WriteJsonFile, TwoRunningCopiesNeverTearTheFile) {
  const FullSave save;
  ASSERT_GT(save.textA.size(), 1000000u);
  TempDir t;
  const fs::path p = t / "save.json";
  pid_t writers[2];
  for (int k = 0; k < 2; ++k) {
    writers[k] = fork();
    ASSERT_GE(writers[k], 0);
    if (writers[k] == 0) {
      int failures = 0;
      for (int i = 0; i < 15; ++i)
        if (!game::writeJSONFile(p, k == 0 ? save.a : save.b).ok()) ++failures;
      _exit(failures == 0 ? 0 : 1);
    }
  }
  // Read while they write.
  for (int i = 0; i < 60; ++i) {
    if (fs::exists(p)) expectWhole(p, save, "while writing");
    std::this_thread::sleep_for(2ms);
  }
  for (pid_t w : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(w, &status, 0), w);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  expectWhole(p, save, "after");
  EXPECT_EQ(temporaries(t.path()), std::vector<std::string>{});
}

}  // namespace
