#include "game/files/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "base/file_read.h"
#include "base/log.h"

namespace game {
namespace {

constexpr const char* kMarkerName = ".copied-from-dot-swimlets";
// Files that hold a sign-in and must stay readable by their owner alone.
constexpr const char* kCredentialFiles[] = {"youtube-token.json"};

std::string errnoText(int err) { return std::strerror(err); }

fs::path homeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

bool isCredentialFile(const fs::path& p) {
  for (const char* name : kCredentialFiles)
    if (p.filename() == name) return true;
  return false;
}

// Writes all of data to fd; false with errno set on failure.
bool writeAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void syncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

base::Result<fs::path> dataDir() {
  fs::path config;
  // Only an absolute XDG_CONFIG_HOME counts; a relative one would depend on the working folder.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && fs::path(x).is_absolute()) {
    config = x;
  } else {
    const fs::path home = homeDir();
    if (home.empty()) return base::makeError("neither $XDG_CONFIG_HOME nor $HOME are defined");
    config = home / ".config";
  }
  return config / "Rozirozu";
}

base::Result<fs::path> dataPath(const fs::path& name) {
  auto dir = dataDir();
  if (!dir) return dir.error();
  return *dir / name;
}

base::Status copyFile(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return base::makeError(fmt::format("mkdir {}: {}", target.parent_path().string(), ec.message()));
  auto opened = base::openRegularFile(source);
  if (!opened) return opened.error();
  if (!*opened) return base::makeError(fmt::format("open {}: {}", source.string(), errnoText(ENOENT)));
  const int in = (*opened)->fd();
  const fs::path tmp = target.string() + ".tmp";
  const mode_t mode = isCredentialFile(target) ? 0600 : 0666;
  const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (out < 0) {
    const int err = errno;
    return base::makeError(fmt::format("open {}: {}", tmp.string(), errnoText(err)));
  }
  if (mode == 0600) ::fchmod(out, 0600);  // an older temporary file may have had wider rights
  char buf[64 * 1024];
  int failure = 0;
  for (;;) {
    const ssize_t r = ::read(in, buf, sizeof buf);
    if (r == 0) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    if (!writeAll(out, buf, static_cast<std::size_t>(r))) {
      failure = errno;
      break;
    }
  }
  if (::close(out) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(tmp.c_str());
    return base::makeError(fmt::format("copy {}: {}", source.string(), errnoText(failure)));
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return base::makeError(fmt::format("rename {}: {}", tmp.string(), errnoText(err)));
  }
  return {};
}

void migrateOldData() {
  const fs::path home = homeDir();
  auto dir = dataDir();
  if (home.empty() || !dir) return;
  migrateOldData(home / ".rozirozu", *dir);
}

void migrateOldData(const fs::path& oldDir, const fs::path& newDir) {
  std::error_code ec;
  const fs::path marker = newDir / kMarkerName;
  if (fs::exists(fs::symlink_status(marker, ec))) return;
  if (!fs::is_directory(oldDir, ec)) return;

  int copied = 0;
  std::string failure;
  fs::recursive_directory_iterator it(oldDir, fs::directory_options::none, ec);
  if (ec) failure = fmt::format("read {}: {}", oldDir.string(), ec.message());
  for (; !ec && failure.empty() && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const fs::path rel = entry.path().lexically_relative(oldDir);
    // The sprites folder at the top of the old folder held old artwork, not user data.
    if (it.depth() == 0 && rel == "sprites" && entry.is_directory(ec)) {
      it.disable_recursion_pending();
      continue;
    }
    // A link is not a file of ours: look at the entry itself, never at what it points to.
    if (!fs::is_regular_file(entry.symlink_status(ec))) continue;
    if (entry.path().filename().string().ends_with(".tmp")) continue;
    const fs::path target = newDir / rel;
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    if (auto st = copyFile(entry.path(), target); !st) {
      failure = st.error().message;
      break;
    }
    ++copied;
  }
  if (failure.empty() && ec) failure = ec.message();
  if (!failure.empty()) {
    base::logf("Copying your files from %s to %s: %s (will try again next launch)", oldDir.string(),
               newDir.string(), failure);
    return;
  }
  const std::string text = "Copied from " + oldDir.string() + "; that folder was left as it was.\n";
  fs::create_directories(newDir, ec);
  const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool ok = fd >= 0 && writeAll(fd, text.data(), text.size());
  const int err = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) {
    base::logf("Copying your files: %s", errnoText(err));
  } else if (copied > 0) {
    base::logf("Copied %d files (saves, favorites, leaderboard, settings) from %s to %s; the old folder is unchanged",
               copied, oldDir.string(), newDir.string());
  }
}

namespace {

// "<name>.<pid>-<n>.tmp": a temporary name no other writer, in this process or another, uses.
fs::path uniqueTemporary(const fs::path& path) {
  static std::atomic<unsigned long> counter{0};
  return fs::path(fmt::format("{}.{}-{}.tmp", path.string(), static_cast<long>(::getpid()), ++counter));
}

// The writer's process id when `name` is a temporary file of ours for `base` ("<base>.<pid>-<n>.tmp").
std::optional<long> temporaryOwner(const std::string& name, const std::string& base) {
  if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
    return std::nullopt;
  if (!name.ends_with(".tmp")) return std::nullopt;
  const std::string_view mid(name.data() + base.size() + 1, name.size() - base.size() - 1 - 4);
  const auto dash = mid.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == mid.size()) return std::nullopt;
  long pid = 0;
  unsigned long n = 0;
  auto [p1, e1] = std::from_chars(mid.data(), mid.data() + dash, pid);
  auto [p2, e2] = std::from_chars(mid.data() + dash + 1, mid.data() + mid.size(), n);
  if (e1 != std::errc() || p1 != mid.data() + dash || e2 != std::errc() || p2 != mid.data() + mid.size() || pid <= 0)
    return std::nullopt;
  return pid;
}

// Removes the temporary files of path (and of its backup) whose writer no longer runs.
void removeStaleTemporaries(const fs::path& path) {
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const std::string name = path.filename().string();
  const std::string bakName = name + ".bak";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    auto owner = temporaryOwner(entry, name);
    if (!owner) owner = temporaryOwner(entry, bakName);
    if (!owner || *owner == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

}  // namespace

base::Status writeFileAtomically(const fs::path& path, const std::string& text) {
  removeStaleTemporaries(path);
  const fs::path bak = path.string() + ".bak";
  fs::path tmp;
  int fd = -1;
  // A name left by an earlier process that had this process id is passed over.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = uniqueTemporary(path);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return base::makeError(fmt::format("open {}: {}", tmp.string(), errnoText(errno)));
  bool ok = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return base::makeError(fmt::format("write {}: {}", tmp.string(), errnoText(err)));
  }
  // Keep the current version as the backup without ever taking it away from path: a hard link
  // (or, where links are not possible, a copy) replaces the old backup.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    const fs::path bakTmp = uniqueTemporary(bak);
    bool linked = ::link(path.c_str(), bakTmp.c_str()) == 0;
    if (!linked) linked = copyFile(path, bakTmp).ok();
    if (!linked || ::rename(bakTmp.c_str(), bak.c_str()) != 0) {
      err = errno;
      ::unlink(bakTmp.c_str());
      ::unlink(tmp.c_str());
      return base::makeError(fmt::format("keep backup {}: {}", bak.string(), errnoText(err)));
    }
    // When another writer has just made the same backup, both names are links to one file and
    // the rename leaves the temporary name in place.
    ::unlink(bakTmp.c_str());
  } else if (errno != ENOENT) {
    err = errno;
    ::unlink(tmp.c_str());
    return base::makeError(fmt::format("stat {}: {}", path.string(), errnoText(err)));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return base::makeError(fmt::format("rename {}: {}", tmp.string(), errnoText(err)));
  }
  syncDirectory(path.parent_path());
  return {};
}

base::Result<fs::path> moveAside(const fs::path& path) {
  for (int n = 0; n < 1000; ++n) {
    const fs::path target = n == 0 ? fs::path(path.string() + ".corrupt") : fs::path(fmt::format("{}.corrupt.{}", path.string(), n));
    // Never replace an earlier one: renameat2 refuses a taken name; where it is not supported,
    // a hard link does the same, and then the original name is removed.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS)
      return base::makeError(fmt::format("move {} aside: {}", path.string(), errnoText(errno)));
    if (::link(path.c_str(), target.c_str()) == 0) {
      ::unlink(path.c_str());
      return target;
    }
    if (errno == EEXIST) continue;
    return base::makeError(fmt::format("move {} aside: {}", path.string(), errnoText(errno)));
  }
  return base::makeError(fmt::format("move {} aside: too many earlier copies", path.string()));
}

base::Status writeJSONFile(const fs::path& path, const base::OrderedJson& value) {
  return writeFileAtomically(path, base::toIndentedJson(value));
}
base::Status writeJSONFile(const fs::path& path, const base::Json& value) {
  return writeFileAtomically(path, base::toIndentedJson(value));
}

}  // namespace game
