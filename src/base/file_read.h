#pragma once
// The one way the program reads a file it keeps or is pointed at (its data files, the older
// token file, a feed a test writes): only a regular file is read, never a FIFO, a device or a
// folder, also behind a link; opening never waits (a FIFO with no writer cannot hold the
// program up); and a whole-file read stops at a size limit, so that no file can take all memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace base {

// The largest data file the program reads (a save of a full pond is about 3 MB).
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{64} << 20;

// A regular file open for reading; closed with the object.
class RegularFile {
 public:
  RegularFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  int fd() const { return fd_; }
  // The size when it was opened.
  std::uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Opens a file for reading. Nothing (no error) when it does not exist; an error when it is not
// a regular file or cannot be opened.
Result<std::optional<RegularFile>> openRegularFile(const std::filesystem::path& path);

// Reads a whole file. Nothing (no error) when it does not exist; an error when it is not a
// regular file, is larger than maxBytes (also when it grows past that while being read), or
// cannot be read.
Result<std::optional<std::string>> readDataFile(const std::filesystem::path& path,
                                                std::size_t maxBytes = kMaxDataFileBytes);

// Part of a file that grows (a log another program appends to): the file's size now, and at
// most maxBytes from byte `offset` on (fewer when the file ends first).
struct FilePiece {
  std::uint64_t size = 0;
  std::string bytes;
};
// Nothing (no error) when the file does not exist; errors as readDataFile's.
Result<std::optional<FilePiece>> readFilePiece(const std::filesystem::path& path, std::uint64_t offset,
                                               std::size_t maxBytes);

}  // namespace base
