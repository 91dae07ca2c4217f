// The one file reader: regular files only, never a wait on opening, a limit on what is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/file_read.h"
#include "fakes/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What is no regular file is refused at once; a missing file is nothing, not an error.
TEST(FileRead, OnlyRegularFilesAreRead) {
  TempDir t;
  ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0600), 0);
  fs::create_directory(t / "folder");
  fs::create_symlink("/dev/zero", t / "zero");
  fs::create_symlink(t / "fifo", t / "link-to-fifo");
  for (const char* name : {"fifo", "folder", "zero", "link-to-fifo"}) {
    auto whole = base::readDataFile(t / name);
    ASSERT_FALSE(whole.ok()) << name;
    EXPECT_EQ(whole.error().message, (t / name).string() + " is not a regular file");
    EXPECT_FALSE(base::readFilePiece(t / name, 0, 100).ok()) << name;
    EXPECT_FALSE(base::openRegularFile(t / name).ok()) << name;
  }
  auto missing = base::readFilePiece(t / "missing", 0, 100);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
}

TEST(FileRead, APieceIsWhatFollowsTheOffsetUpToTheLimit) {
  TempDir t;
  writeFile(t / "feed", "0123456789");
  struct Case {
    std::uint64_t offset;
    std::size_t max;
    std::string bytes;
  } cases[] = {{0, 100, "0123456789"}, {4, 3, "456"}, {8, 100, "89"}, {10, 100, ""}, {50, 100, ""}, {0, 0, ""}};
  for (const Case& c : cases) {
    auto piece = base::readFilePiece(t / "feed", c.offset, c.max);
    ASSERT_TRUE(piece.ok() && piece->has_value()) << c.offset;
    EXPECT_EQ((*piece)->size, 10u);
    EXPECT_EQ((*piece)->bytes, c.bytes) << c.offset << " " << c.max;
  }
  // A sparse file far larger than the limit: only the limit is read.
  fs::resize_file(t / "feed", std::uint64_t{1} << 32);
  auto piece = base::readFilePiece(t / "feed", 5, 4096);
  ASSERT_TRUE(piece.ok() && piece->has_value());
  EXPECT_EQ((*piece)->bytes, std::string("56789") + std::string(4091, '\0'));
  auto whole = base::readDataFile(t / "feed", 1 << 20);
  ASSERT_FALSE(whole.ok());
  EXPECT_NE(whole.error().message.find("is too large"), std::string::npos);
}

}  // namespace
