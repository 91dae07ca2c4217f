// The log file: rotation at start and when full, and the version line that opens it.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/log.h"
#include "fakes/temp_dir.h"
#include "game/shell/log_file.h"

namespace fs = std::filesystem;

TEST(LogFile, RotatesAtStartAndWhenFull) {
  TempDir t;
  const fs::path p = t / "rozirozu.log";
  writeFile(p, std::string(5 * 1000 * 1000, 'x'));
  game::LogFile log(p, 100);
  ASSERT_TRUE(log.rotate().ok());
  EXPECT_EQ(fs::file_size(t / "rozirozu.old.log"), 5u * 1000 * 1000);
  EXPECT_EQ(fs::file_size(p), 0u);
  ASSERT_TRUE(log.write(std::string(60, 'a')).ok());
  ASSERT_TRUE(log.write(std::string(60, 'b')).ok());  // would pass 100 bytes: a fresh file
  EXPECT_EQ(readFile(p), std::string(60, 'b'));
  EXPECT_EQ(readFile(t / "rozirozu.old.log"), std::string(60, 'a'));
  EXPECT_EQ(game::LogFile::oldPath("/x/y"), "/x/y.old.log");
}

TEST(LogFile, SetupLoggingStartsWithTheVersionLine) {
  TempDir t;
  ScopedHome home(t.path());
  game::setupLogging(false, "0.2.0");
  base::logLine("second line");
  base::setLogSink({});
  const std::string text = readFile(t / ".config" / "Rozirozu" / "rozirozu.log");
  // "2026/12/15 12:00:00 Rozirozu 0.2.0\n"
  ASSERT_GT(text.size(), 20u);
  EXPECT_EQ(text.substr(20, 15), "Rozirozu 0.2.0\n");
  EXPECT_NE(text.find("second line\n"), std::string::npos);
}

TEST(LogFile, IsOpenedCloseOnExec) {
  // A child (the encoder, the browser opener) must not inherit the log and write into it.
  TempDir t;
  const fs::path p = t / "rozirozu.log";
  game::LogFile log(p);
  ASSERT_TRUE(log.rotate().ok());
  int found = -1;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) == p) found = std::atoi(e.path().filename().c_str());
  }
  ASSERT_GE(found, 0);
  EXPECT_NE(::fcntl(found, F_GETFD) & FD_CLOEXEC, 0);
}
