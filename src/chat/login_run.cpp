#include "chat/login_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/text.h"

namespace chat {

std::optional<OAuthConfig> youtubeOAuth(const base::EnvLookup& env) {
  OAuthConfig c;
  c.ClientID = base::trimSpace(env("YOUTUBE_CLIENT_ID"));
  c.ClientSecret = base::trimSpace(env("YOUTUBE_CLIENT_SECRET"));
  if (c.ClientID.empty() || c.ClientSecret.empty()) return std::nullopt;
  c.defaults();
  return c;
}

namespace {

// Marks every descriptor from `first` on close-on-exec. Only async-signal-safe calls: it runs
// in a child forked from a program with many threads.
void markCloseOnExecFrom(int first) {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 4U /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
  const long most = ::sysconf(_SC_OPEN_MAX);
  for (long fd = first; fd < (most > 0 ? most : 1024); ++fd) {
    const int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0) ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

base::Status openBrowser(const std::string& address) {
  // Only web addresses: anything else (a path, or text starting with "-") could be taken by
  // the opener as a file to run or as an option.
  if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0)
    return base::makeError("not a web address");
  const std::string program = "xdg-open";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return base::makeError(std::string("pipe: ") + std::strerror(errno));

  // Started through an intermediate child that exits at once, so the opener (which may live as
  // long as the browser) is never left for this process to reap. The opener reports a failed
  // exec through the close-on-exec pipe; a successful exec closes it.
  const pid_t child = ::fork();
  if (child < 0) {
    const int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return base::makeError(std::string("fork: ") + std::strerror(e));
  }
  if (child == 0) {
    ::close(report[0]);
    const pid_t opener = ::fork();
    if (opener < 0) {
      const int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(1);
    }
    if (opener > 0) ::_exit(0);
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    // The opener (and the browser it may start) inherits standard input, output and error
    // only: the sign-in's listener and anything else open here is closed when it starts.
    markCloseOnExecFrom(3);
    ::execvp(argv[0], argv.data());
    const int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int e = 0;
  ssize_t n;
  while ((n = ::read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n > 0 && e == ENOENT) return base::makeError("exec: \"xdg-open\": executable file not found in $PATH");
  if (n > 0) return base::makeError(std::string("could not start xdg-open: ") + std::strerror(e));
  return {};
}

base::Status youtubeLogin(const LoginRunOptions& opts) {
  auto oauth = youtubeOAuth(opts.env);
  if (!oauth)
    return base::makeError(
        "set YOUTUBE_CLIENT_ID and YOUTUBE_CLIENT_SECRET (a Desktop app OAuth client from the Google Cloud console)");
  if (!opts.authURL.empty()) oauth->AuthURL = opts.authURL;
  if (!opts.tokenURL.empty()) oauth->TokenURL = opts.tokenURL;
  std::ostream& out = opts.out ? *opts.out : std::cout;
  SecretServiceStore secretService;
  CredentialStore& store = opts.store ? *opts.store : secretService;

  out << "Opening your browser to sign in to YouTube..." << std::endl;
  const OpenBrowserFn opener = opts.openBrowser ? opts.openBrowser : OpenBrowserFn(openBrowser);
  auto open = [&](const std::string& address) {
    base::Status st = opener(address);
    if (!st) out << "No browser could be opened (" << base::escapeControl(st.message()) << ")." << std::endl;
    return st;
  };
  auto show = [&](const std::string& address) {
    out << "Open this address in your browser to sign in:" << '\n' << address << std::endl;
  };
  auto token = Login(Scope::withTimeout(opts.timeout, opts.stop), open, show, oauth->ClientID, oauth->ClientSecret,
                     oauth->AuthURL, oauth->TokenURL);
  // An interrupt ends the sign-in wherever it is, and nothing is stored after it.
  if (opts.stop.stop_requested()) return base::makeError(std::string(kSignInCancelled));
  if (!token) return token.error();
  if (auto st = store.save(*token); !st) return st;
  out << "Signed in. Rozirozu can now post to your stream's chat (with -stream)." << std::endl;
  return {};
}

}  // namespace chat
