#include "base/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace base {
namespace {

std::string errnoText(int err) { return std::generic_category().message(err); }

// Reads up to n bytes at the file's current position, appended to out; false with errno set on
// failure. Fewer bytes only when the file ends first. The buffer grows with what comes, from
// `expected` bytes on, never to the whole request at once: n may lie far beyond the file's end.
bool readUpTo(int fd, std::string& out, std::size_t n, std::size_t expected) {
  const std::size_t start = out.size();
  std::size_t got = 0;
  while (got < n) {
    const std::size_t first = got == 0 ? expected + 1 : 0;  // + 1: the end is seen in one go
    const std::size_t room = std::min(n - got, std::max<std::size_t>({first, got, 64 * 1024}));
    out.resize(start + got + room);
    const ssize_t r = ::read(fd, out.data() + start + got, room);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      out.resize(start + got);
      errno = err;
      return false;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(start + got);
  return true;
}

}  // namespace

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::optional<RegularFile>> openRegularFile(const std::filesystem::path& path) {
  // Without waiting: opening a FIFO for reading otherwise blocks until a writer comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return std::optional<RegularFile>();
    return makeError(fmt::format("open {}: {}", path.string(), errnoText(err)));
  }
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0;
  const int err = errno;
  RegularFile file(fd, statted ? static_cast<std::uint64_t>(st.st_size) : 0);
  if (!statted) return makeError(fmt::format("stat {}: {}", path.string(), errnoText(err)));
  if (!S_ISREG(st.st_mode)) return makeError(fmt::format("{} is not a regular file", path.string()));
  // A regular file reads the same either way; reads that wait are what its readers expect.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::optional<RegularFile>(std::move(file));
}

Result<std::optional<std::string>> readDataFile(const std::filesystem::path& path, std::size_t maxBytes) {
  auto opened = openRegularFile(path);
  if (!opened) return opened.error();
  if (!*opened) return std::optional<std::string>();
  const RegularFile& file = **opened;
  if (file.size() > maxBytes)
    return makeError(fmt::format("{} is too large ({} bytes, at most {})", path.string(), file.size(), maxBytes));
  std::string text;
  // The file may have grown since it was opened: one byte past the limit tells.
  const std::size_t want = maxBytes == static_cast<std::size_t>(-1) ? maxBytes : maxBytes + 1;
  if (!readUpTo(file.fd(), text, want, static_cast<std::size_t>(file.size()))) {
    const int err = errno;
    return makeError(fmt::format("read {}: {}", path.string(), errnoText(err)));
  }
  if (text.size() > maxBytes)
    return makeError(fmt::format("{} is too large (more than {} bytes)", path.string(), maxBytes));
  return std::optional<std::string>(std::move(text));
}

Result<std::optional<FilePiece>> readFilePiece(const std::filesystem::path& path, std::uint64_t offset,
                                               std::size_t maxBytes) {
  auto opened = openRegularFile(path);
  if (!opened) return opened.error();
  if (!*opened) return std::optional<FilePiece>();
  const RegularFile& file = **opened;
  FilePiece piece;
  piece.size = file.size();
  if (offset >= file.size()) return std::optional<FilePiece>(std::move(piece));
  if (::lseek(file.fd(), static_cast<off_t>(offset), SEEK_SET) < 0) {
    const int err = errno;
    return makeError(fmt::format("seek {}: {}", path.string(), errnoText(err)));
  }
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(file.size() - offset, maxBytes));
  if (!readUpTo(file.fd(), piece.bytes, want, want)) {
    const int err = errno;
    return makeError(fmt::format("read {}: {}", path.string(), errnoText(err)));
  }
  return std::optional<FilePiece>(std::move(piece));
}

}  // namespace base
